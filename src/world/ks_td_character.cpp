/*
 * Drives the player's character through a run: home screen, play, death and result. Taps become
 * jumps that set the body's velocity, while a routine samples the height ten times a second and
 * turns it into score. Obstacle contacts are handed to KSTDFlow, and wall contacts flip the jump
 * direction stored there. One of two heads, textured cube or monster mesh, is in use at a time,
 * and characterType decides which one gets the state calls. Create must run first, because it
 * finds the child parts and saves the trail settings that later states restore.
 */
#include "world/ks_td_character.h"

#include <algorithm>
#include <cmath>

#include "game/ks_const.h"
#include "world/ks_background_manager.h"
#include "world/ks_td_coin.h"
#include "world/ks_td_obstacle.h"
#include "world/ks_world_flow.h"

namespace game {

namespace {
// The head's look changes draw from their own source, so what the character wears, and how long the home
// screen was up, never move the play's draws (a run record replays the same whatever the home screen did).
int CosmeticPick(int count) {
    // The seed is fixed and the state is shared by both heads, so the sequence of picks is the
    // same after each launch.
    static std::uint64_t state = 0x9E3779B97F4A7C15ull;
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Scales the top 31 bits of the state to 0..count-1 without a modulo. If those bits are 2^30,
    // half their range, a count of 3 gives 1.5, cut to 1. The count must be positive, since the
    // result is used as an index.
    return static_cast<int>(((state >> 33) * static_cast<std::uint64_t>(count)) >> 31);
}
}  // namespace

namespace {
template <typename T>
T* ChildComponent(hl::Transform& parent, std::string_view name) {
    // A missing child and a child without the component both give null, so callers need a single
    // check.
    hl::Transform* t = parent.Find(name);
    return t ? t->gameObject().GetComponent<T>() : nullptr;
}
}  // namespace

// ---- cube head ----

void KSTDCharacterHeadCube::Create() {
    renderer = GetComponent<hl::MeshRenderer>();
    if (renderer) sharedMaterial = renderer->sharedMaterial;
    gameObject().SetActive(false);
}

void KSTDCharacterHeadCube::ShowTexture(int index) {
    // The index is stored even when nothing can be drawn, because EnuTexAni works out its next
    // step from it.
    shownIndex_ = index;
    if (sharedMaterial && index >= 0 && index < static_cast<int>(arrTexture.size()))
        sharedMaterial->SetMainTexture(arrTexture[static_cast<std::size_t>(index)]);
}

void KSTDCharacterHeadCube::SetTexture(const std::vector<std::shared_ptr<hl::Texture2D>>& textures) {
    // Must come before RestartTextureAni, which starts no routine while the object is inactive.
    gameObject().SetActive(true);
    arrTexture = textures;
    ShowTexture(0);
    if (arrTexture.size() > 1) RestartTextureAni();
}

// Swaps the face every half second. Two textures strictly alternate (0, 1, 0, ...), which random
// picks would not guarantee; three or more are drawn at random and may repeat. The list is read
// again after each wait, so a new set from SetTexture is picked up by a routine already running.
hl::Routine KSTDCharacterHeadCube::EnuTexAni() {
    while (true) {
        co_await hl::WaitForSeconds(0.5f);
        const int count = static_cast<int>(arrTexture.size());
        if (count == 2) ShowTexture(1 - shownIndex_);
        else if (count > 0) ShowTexture(CosmeticPick(count));
    }
}

void KSTDCharacterHeadCube::RestartTextureAni() {
    // Stopping by name first keeps a single copy running; two copies would change the face twice
    // as often.
    StopRoutine("EnuTexAni");
    if (gameObject().activeInHierarchy()) StartRoutine(EnuTexAni(), "EnuTexAni");
}

void KSTDCharacterHeadCube::StartHomeBeginState() {
    if (renderer) renderer->SetEnabled(true);
    RestartTextureAni();
}

void KSTDCharacterHeadCube::StartPlayBeginState() {
    if (renderer) renderer->SetEnabled(true);
    if (arrTexture.size() > 1) RestartTextureAni();
}

void KSTDCharacterHeadCube::StartPlayDeadBeginState() {
    StopRoutine("EnuTexAni");
    // Only the drawing is switched off. The head object stays active, so StartPlayBeginState can
    // bring it back after a continue without setting its textures again.
    if (renderer) renderer->SetEnabled(false);
}

void KSTDCharacterHeadCube::Hide() {
    StopRoutine("EnuTexAni");
    gameObject().SetActive(false);
}

// ---- monster head ----

void KSTDCharacterHeadPolygon::Create() {
    renderer = GetComponent<hl::MeshRenderer>();
    gameObject().SetActive(false);
}

void KSTDCharacterHeadPolygon::SetMesh(const std::string& fbxName) {
    gameObject().SetActive(true);
    arrMesh.clear();
    if (auto set = hl::Resources::Load<hl::MeshSet>("Mesh/Mon/" + fbxName)) arrMesh = set->meshes;
    // On a failed load the renderer keeps its former mesh, but arrMesh is now empty, so the
    // animation has nothing to swap in until a later SetMesh succeeds.
    if (arrMesh.empty()) hl::LogWarning("No model at Mesh/Mon/{}; the head stays as it was.", fbxName);
    if (renderer && !arrMesh.empty()) renderer->mesh = arrMesh.front();
    if (arrMesh.size() > 1) RestartMeshAni();
}

hl::Routine KSTDCharacterHeadPolygon::EnuMeshAni() {
    while (true) {
        co_await hl::WaitForSeconds(1.0f);
        if (renderer && !arrMesh.empty())
            renderer->mesh = arrMesh[static_cast<std::size_t>(CosmeticPick(static_cast<int>(arrMesh.size())))];
    }
}

void KSTDCharacterHeadPolygon::RestartMeshAni() {
    StopRoutine("EnuMeshAni");
    if (gameObject().activeInHierarchy()) StartRoutine(EnuMeshAni(), "EnuMeshAni");
    hl::Vector3 e = transform().localEulerAngles();
    // Jump leaves the head turned to 90 or 270 degrees; this clears that turn and keeps the x and
    // z angles.
    e.y = 0;
    transform().SetLocalEulerAngles(e);
}

void KSTDCharacterHeadPolygon::StartHomeBeginState() {
    if (renderer) renderer->SetEnabled(true);
    RestartMeshAni();
}

void KSTDCharacterHeadPolygon::StartPlayBeginState() {
    if (renderer) renderer->SetEnabled(true);
    if (arrMesh.size() > 1) RestartMeshAni();
}

void KSTDCharacterHeadPolygon::StartPlayDeadBeginState() {
    StopRoutine("EnuMeshAni");
    if (renderer) renderer->SetEnabled(false);
}

void KSTDCharacterHeadPolygon::Hide() {
    StopRoutine("EnuMeshAni");
    gameObject().SetActive(false);
}

// Turns the head towards the jump at a constant average speed, so the time depends on the angle
// left. From 0, a left jump covers 90 degrees in 0.5 s and a right jump covers 270 in 1.5 s. A
// direction of 0 counts as right.
void KSTDCharacterHeadPolygon::Jump(float directionX) {
    vec3LocalEulerAngles = transform().localEulerAngles();
    float y = vec3LocalEulerAngles.y;
    // Brings the angle into 0..360 so that it can be compared with the targets. One correction is
    // enough for angles from -360 up to 720.
    if (y < 0) y += 360.0f;
    else if (y >= 360.0f) y -= 360.0f;
    const float target = directionX < 0 ? 90.0f : 270.0f;
    rotDuration = std::abs(target - y) / RotateAngleSpeed;
    // Turns under half a second, such as 200 to 270 degrees in 0.39 s, start at full speed; longer
    // ones also ease in.
    jumpTweenType = rotDuration < 0.5f ? hl::Ease::OutCubic : hl::Ease::InOutCubic;
    // A quick second tap may come in mid-turn. Without the cancel, the old and new turns would
    // both write the angle.
    hl::Tween::Cancel(gameObject());
    hl::Tween::RotateLocal(gameObject(), {vec3LocalEulerAngles.x, target, vec3LocalEulerAngles.z}, rotDuration)
        .SetEase(jumpTweenType);
}

// ---- jump bursts ----

void KSTDCharacterJumpPS::Create() {
    thisPS = GetComponent<hl::ParticleSystem>();
    arrChildPS.clear();
    for (hl::Transform* child : transform().children())
        if (auto* ps = child->gameObject().GetComponent<hl::ParticleSystem>()) arrChildPS.push_back(ps);
}

void KSTDCharacterJumpPS::Play() {
    // The burst grows with the coin chain. At chain index 0 this is -1 and nothing plays; at 1 it
    // is 0 and only the main system plays; at 4 it is 3, adding three child systems. Without a
    // coin container there is no burst.
    playCount = KSTDCoinContainer::Instance ? KSTDCoinContainer::Instance->currShownCoinIndex - 1 : -1;
    if (playCount < 0 || !thisPS) return;
    // The effect may have fewer children than the chain allows, so the loop bound is capped at the
    // list size.
    playCount = std::min(playCount, static_cast<int>(arrChildPS.size()));
    thisPS->Stop(true, true);
    thisPS->Play(false);
    for (index = 0; index < playCount; ++index) arrChildPS[static_cast<std::size_t>(index)]->Play(false);
}

void KSTDCharacterJumpEffect::Create() {
    arrPS[0] = ChildComponent<KSTDCharacterJumpPS>(transform(), "PS");
    if (!arrPS[0]) {
        hl::LogWarning("The jump effect has no \"PS\" child; jumps show no burst.");
        return;
    }
    hl::GameObject& original = arrPS[0]->gameObject();
    // Slot 0 is the original and the other four are copies, so bursts from quick jumps can overlap
    // instead of cutting each other off.
    for (std::size_t i = 1; i < arrPS.size(); ++i) {
        hl::GameObject* copy = hl::GameObject::Instantiate(original, &transform());
        arrPS[i] = copy ? copy->GetComponent<KSTDCharacterJumpPS>() : nullptr;
        if (copy) copy->transform().SetLocalScale(original.transform().localScale());
    }
    // Runs after the copying so that each instance collects its own child systems.
    for (auto* ps : arrPS)
        if (ps) ps->Create();
}

void KSTDCharacterJumpEffect::Play(float velocityX, float velocityY) {
    vec3LookAt = {velocityX, velocityY, 0};
    // Zero degrees means straight up, hence the 90 subtracted. A right jump at (8, 20) has a
    // direction of about 68.2 degrees and gives -21.8; a left jump gives +21.8.
    const float angle = std::atan2(velocityY, velocityX) * hl::Mathf::Rad2Deg - 90.0f;
    transform().SetRotation(hl::QuaternionFromEuler({0, 0, angle}));
    if (KSTDCharacterJumpPS* ps = arrPS[static_cast<std::size_t>(nextPSIndex)]) ps->Play();
    // Steps round 0 to 4 even when the slot was empty or played nothing, so a slot is used again
    // on the fifth jump after it.
    nextPSIndex = nextPSIndex >= 4 ? 0 : nextPSIndex + 1;
}

// ---- the character ----

void KSTDCharacter::Bind(hl::FieldBinder& f) {
    f("vec3InitPos", vec3InitPos);
}

bool KSTDCharacter::isMonster() const { return characterType == KSCharacterTypeMonster; }

void KSTDCharacter::Create() {
    rigidbody2D = GetComponent<hl::Rigidbody2D>();
    collider2D = GetComponent<hl::Collider2D>();
    trailRenderer = GetComponent<hl::TrailRenderer>();
    if (trailRenderer) {
        initTrailWidthMultiplier = trailRenderer->widthMultiplier;
        // The scene's trail length has to be saved here, because InitTrans sets the live value to
        // 0 and StartPlayBeginState restores it from this copy.
        playTrailTime = trailRenderer->time;
        trailMaterial = trailRenderer->sharedMaterial;
    }
    headCube = ChildComponent<KSTDCharacterHeadCube>(transform(), "Head Cube");
    headPolygon = ChildComponent<KSTDCharacterHeadPolygon>(transform(), "Head Polygon");
    if (headCube) headCube->Create();
    if (headPolygon) headPolygon->Create();
    // The character stays invisible at zero scale until GrowIn or the start of a run enlarges it.
    transform().SetLocalScale({0, 0, 0});
    transform().SetPosition(vec3InitPos);
    tailPS = ChildComponent<KSTDPS>(transform(), "Tail PS");
    jumpEffect = ChildComponent<KSTDCharacterJumpEffect>(transform(), "Jump Effects");
    if (jumpEffect) jumpEffect->Create();
    deadEffectPS = ChildComponent<hl::ParticleSystem>(transform(), "Dead PS");
    if (hl::Transform* t = transform().Find("Wall Collision PS")) {
        wallCollisionPSTrans = t;
        wallCollisionPS = t->gameObject().GetComponent<hl::ParticleSystem>();
    }
}

void KSTDCharacter::OnBeganHideSplash() {
    KSTDFlow& flow = KSTDFlow::Get();
    characterType = flow.GetLastSelectedCharacterType();
    const std::string name = flow.GetLastSelectedCharacterName();
    if (characterType == KSCharacterTypeMonster) {
        SetHeadPolygonMesh(name, characterType);
    } else {
        auto textures = flow.CharacterTextures(name);
        if (textures.empty()) {
            hl::LogWarning("The character {} has no sprite under Textures/Character/; its head is drawn plain white.",
                           name);
            // A single null entry keeps the list non-empty, so ShowTexture(0) passes its bounds
            // check and clears any texture left by the previous character.
            textures.push_back(nullptr);
        }
        SetHeadCubeTexture(textures, characterType);
    }
    const std::string tailName = flow.GetLastSelectedTailName();
    auto tail = flow.TailTexture(tailName);
    if (!tail) hl::LogWarning("The tail {} has no sprite under Textures/Character/; the trail is drawn plain.", tailName);
    SetTailTexture(std::move(tail));
}

void KSTDCharacter::SetHeadCubeTexture(const std::vector<std::shared_ptr<hl::Texture2D>>& arrTexture, int type) {
    characterType = type;
    if (headPolygon) headPolygon->Hide();
    if (headCube) headCube->SetTexture(arrTexture);
    // Cube characters choose their background by type number, monsters by a "Mon/" path built from
    // the mesh name.
    if (KSBackgroundManager::Instance) KSBackgroundManager::Instance->LoadData(type);
}

void KSTDCharacter::SetHeadPolygonMesh(const std::string& fbxName, int type) {
    characterType = type;
    if (headCube) headCube->Hide();
    if (headPolygon) headPolygon->SetMesh(fbxName);
    if (KSBackgroundManager::Instance) KSBackgroundManager::Instance->LoadData("Mon/" + fbxName);
}

void KSTDCharacter::SetTailTexture(std::shared_ptr<hl::Texture2D> texture) {
    if (trailMaterial) trailMaterial->SetMainTexture(std::move(texture));
}

// Puts the character back at its start. The move comes before the trail is cleared, so no streak
// is left between the old and new places. The width is reset because the death tween shrinks it,
// and a time of 0 keeps the trail hidden until play begins.
void KSTDCharacter::InitTrans() {
    transform().SetPosition(vec3InitPos);
    transform().SetEulerAngles(vec3InitEulerAngles);
    if (trailRenderer) {
        trailRenderer->Clear();
        trailRenderer->widthMultiplier = initTrailWidthMultiplier;
        trailRenderer->time = 0;
    }
}

void KSTDCharacter::GrowIn() {
    transform().SetLocalScale({0, 0, 0});
    // The id is kept so that a run starting within this half second can cancel the growth alone
    // and leave other tweens on the object running.
    growTweenId_ = hl::Tween::Scale(gameObject(), {1, 1, 1}, 0.5f).SetEase(hl::Ease::OutBack).id();
}

void KSTDCharacter::StartHomeBeginState() {
    // Activation comes first because the heads start their animation only when active in the
    // hierarchy.
    gameObject().SetActive(true);
    InitTrans();
    GrowIn();
    if (rigidbody2D) {
        rigidbody2D->SetVelocity({0, 0});
        rigidbody2D->SetAngularVelocity(0);
    }
    // Cleared here and not in StartPlayBeginState, so the count carries on through continues.
    jumpCount = 0;
    if (isMonster()) {
        if (headPolygon) headPolygon->StartHomeBeginState();
    } else if (headCube) {
        headCube->StartHomeBeginState();
    }
}

void KSTDCharacter::StartPlayBeginState() {
    if (KSTDFlow::Get().continueCount() != 0) {
        gameObject().SetActive(true);
        InitTrans();
        // A continue resumes at the last height sampled by EnuUpdate, centred on the start x.
        // Despite its name, that field holds the latest sample, which can lie below the highest
        // point reached.
        transform().SetPosition({vec3InitPos.x, heighstPosY, vec3InitPos.z});
        GrowIn();
    } else {
        // A run starts full-size however short the home screen was, so its play never depends on how long
        // the player stayed there (a replay of the run starts from the same character).
        hl::Tween::Cancel(gameObject(), growTweenId_);
        transform().SetLocalScale({1, 1, 1});
        growTweenId_ = -1;
    }
    if (isMonster()) {
        if (headPolygon) headPolygon->StartPlayBeginState();
    } else if (headCube) {
        headCube->StartPlayBeginState();
    }
    if (trailRenderer) trailRenderer->time = playTrailTime;
    if (tailPS) tailPS->Play();
    if (rigidbody2D) {
        // A kinematic body ignores gravity, so the character hangs in place until the first Jump
        // makes it dynamic.
        rigidbody2D->SetBodyType(hl::RigidbodyType2D::Kinematic);
        rigidbody2D->SetVelocity({0, 0});
        rigidbody2D->SetAngularVelocity(0);
    }
    if (collider2D) collider2D->SetEnabled(true);
    StopRoutine("EnuUpdate");
    // Started after the position is set, and only after stopping an older copy, so a single
    // routine samples the height.
    StartRoutine(EnuUpdate(), "EnuUpdate");
}

void KSTDCharacter::SetScore(std::int64_t score, bool withAni) {
    KSTDFlow& flow = KSTDFlow::Get();
    flow.SetCurrentScore(score);
    flow.OnScoreShown(withAni);
}

hl::Routine KSTDCharacter::EnuUpdate() {
    // Starting from the flow's score means a continued run reports nothing until it beats what it
    // already had.
    std::int64_t current = KSTDFlow::Get().GetCurrentScore();
    while (true) {
        co_await hl::WaitForSeconds(0.1f);
        heighstPosY = transform().position().y;
        const float product = heighstPosY * KSTDFlow::Get().difficultyScoreMultiply();
        // The fraction is dropped: height 12.7 with a multiplier of 2 gives 25.4, so 25. Falling
        // back down yields a smaller candidate, which is ignored, so the score never drops within
        // a run.
        const auto candidate = static_cast<std::int64_t>(product);
        if (candidate > current) {
            current = candidate;
            SetScore(current, false);
        }
    }
}

void KSTDCharacter::TapLeft() {
    KSTDFlow& flow = KSTDFlow::Get();
    // Only in this mode does the tapped side choose the direction. In the others both taps do the
    // same and follow the stored direction, which wall hits turn round.
    if (flow.playMode() == KSPlayMode::UpLeftRight) flow.SetPlayJumpDir(-1);
    Jump(flow.playJumpDir());
}

void KSTDCharacter::TapRight() {
    KSTDFlow& flow = KSTDFlow::Get();
    if (flow.playMode() == KSPlayMode::UpLeftRight) flow.SetPlayJumpDir(1);
    Jump(flow.playJumpDir());
}

void KSTDCharacter::Jump(float directionX) {
    if (!rigidbody2D) return;
    // Gravity has to act from here on, and the body must be dynamic before it is given velocity
    // and torque.
    if (rigidbody2D->isKinematic()) rigidbody2D->SetBodyType(hl::RigidbodyType2D::Dynamic);
    vec2RigidbodyVelocity = {directionX * JumpSpeedX, JumpSpeedY};
    // Replaces the velocity instead of adding to it, so a jump made while falling fast rises as
    // high as one from rest.
    rigidbody2D->SetVelocity(vec2RigidbodyVelocity);
    // Clearing the spin first keeps the torque of quick jumps from adding up.
    rigidbody2D->SetAngularVelocity(0);
    rigidbody2D->AddTorque(directionX * TorqueForce, hl::ForceMode2D::Impulse);
    ++jumpCount;
    HL_TRACE("jump", {{"dir", directionX}, {"x", GetPosX()}, {"y", GetPosY()}, {"count", jumpCount}});
    if (isMonster() && headPolygon) headPolygon->Jump(directionX);
    KSTDFlow& flow = KSTDFlow::Get();
    flow.PlaySoundTDJump();
    flow.UpdateJumpChallenge();
    if (jumpEffect) jumpEffect->Play(vec2RigidbodyVelocity.x, vec2RigidbodyVelocity.y);
}

float KSTDCharacter::GetPosX() const { return transform().position().x; }
float KSTDCharacter::GetPosY() const { return transform().position().y; }
hl::Vector3 KSTDCharacter::GetPos() const { return transform().position(); }

void KSTDCharacter::OnTriggerEnter2D(hl::Collider2D& other) {
    if (other.gameObject().layer() != KSConst::LayerObstacle) return;
    KSTDFlow& flow = KSTDFlow::Get();
    const KSGameState s = flow.currGameState();
    if (s == KSGameState::PlayBegin || s == KSGameState::Play) {
        // Null when the collider's object has no KSTDObstacle; the trace then records None.
        const KSTDObstacle* obstacle = other.gameObject().GetComponent<KSTDObstacle>();
        HL_TRACE("death", {{"cause", "obstacle"},
                           {"obstacle", std::string(ToString(obstacle ? obstacle->obsType : KSObstacleType::None))},
                           {"x", GetPosX()},
                           {"y", GetPosY()}});
    }
    flow.StartPlayDeadBeginState();
}

void KSTDCharacter::OnCollisionEnter2D(const hl::Collision2D& collision) {
    if (!collision.collider || collision.collider->gameObject().layer() != KSConst::LayerWall) return;
    KSTDFlow& flow = KSTDFlow::Get();
    const float x = GetPosX();
    // The left wall (x below 0) sends the next jump right, and the other wall sends it left. Only
    // the stored direction changes here; the present motion is left to the physics.
    flow.SetPlayJumpDir(x < 0 ? 1.0f : -1.0f);
    HL_TRACE("wall", {{"side", x < 0 ? "left" : "right"}, {"y", GetPosY()}});
    if (!wallCollisionPSTrans) return;
    // Uses the first contact point when there is one, otherwise the character's centre, flattened
    // to z 0.
    hl::Vector3 p = collision.contactCount > 0
                        ? hl::Vector3(collision.contacts[0].point.x, collision.contacts[0].point.y, 0)
                        : GetPos();
    p.z = 0;
    wallCollisionPSTrans->SetPosition(p);
    // The spray is mirrored so that it points the opposite way on each wall.
    wallCollisionPSTrans->SetEulerAngles(p.x < 0 ? hl::Vector3(0, 90, 0) : hl::Vector3(0, -90, 0));
    if (wallCollisionPS) {
        wallCollisionPS->Clear();
        wallCollisionPS->Play();
    }
}

// Freezes the body and starts the death effects, then leaves the move to the next state to a
// timer.
void KSTDCharacter::StartPlayDeadBeginState() {
    // Stopping the sampling first keeps heighstPosY at the height of death for a possible
    // continue.
    StopRoutine("EnuUpdate");
    if (rigidbody2D) {
        rigidbody2D->SetBodyType(hl::RigidbodyType2D::Kinematic);
        vec2RigidbodyVelocity = {0, 0};
        rigidbody2D->SetVelocity({0, 0});
        rigidbody2D->SetAngularVelocity(0);
    }
    // With the collider off, the frozen body cannot trigger further contacts while the effect
    // plays.
    if (collider2D) collider2D->SetEnabled(false);
    if (isMonster()) {
        if (headPolygon) headPolygon->StartPlayDeadBeginState();
    } else if (headCube) {
        headCube->StartPlayDeadBeginState();
    }
    if (tailPS) tailPS->Stop();
    if (trailRenderer) {
        // Scales the original width from full to nothing over one second, so the trail thins out
        // instead of vanishing at once.
        hl::Tween::Value(gameObject(), 1, 0, 1.0f).OnUpdate([this](float v) {
            if (trailRenderer) trailRenderer->widthMultiplier = initTrailWidthMultiplier * v;
        });
    }
    KSTDFlow& flow = KSTDFlow::Get();
    flow.SubmitAchievementJumps(jumpCount);
    float duration = 1.0f;
    if (deadEffectPS) {
        deadEffectPS->Play();
        // The end state waits for the death effect's own length; one second stands in when there
        // is no such effect.
        duration = deadEffectPS->main.duration;
    }
    Invoke("FinishPlayEffect", duration, [this] { FinishPlayEffect(); });
    flow.PlaySoundTDCharacterDeadCollision();
}

void KSTDCharacter::FinishPlayEffect() { KSTDFlow::Get().StartPlayEndState(); }

// Also ends the trail tween if it is still running; the width it leaves behind is restored by
// InitTrans.
void KSTDCharacter::StartPlayEndState() { hl::Tween::Cancel(gameObject()); }

void KSTDCharacter::StartResultBeginState() {
    if (trailRenderer) trailRenderer->Clear();
}

HL_REGISTER_COMPONENT(KSTDCharacter);
HL_REGISTER_COMPONENT(KSTDCharacterHeadCube);
HL_REGISTER_COMPONENT(KSTDCharacterHeadPolygon);
HL_REGISTER_COMPONENT(KSTDCharacterJumpEffect);
HL_REGISTER_COMPONENT(KSTDCharacterJumpPS);

}  // namespace game
