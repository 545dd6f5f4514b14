/*
 * Carries the camera rig up the shaft after the character and ends the run when the character
 * falls too far behind. In each play frame the inner camera first follows sideways; then the rig
 * closes on a target above it or creeps upward over one below, and brings in the dead line once
 * high enough. Create must run before the other calls, because it finds the dead line and the sky
 * and derives the follow and death thresholds from the view height. The remaining methods place
 * the rig when play begins or a result ends.
 */
#include "world/ks_td_camera.h"

#include <cmath>

#include "world/ks_td_container.h"
#include "world/ks_td_wall.h"
#include "world/ks_world_flow.h"

namespace game {

// ---- dead line ----

void KSTDDeadLine::Create(float distance, float fieldOfView) {
    const float h = 2.0f * std::tan(fieldOfView * 0.5f * hl::Mathf::Deg2Rad) * distance;
    // The view's bottom edge is at -0.5 of its height, so the line shows just above it and hides
    // below it. At distance 10 and 60 degrees the height is about 11.55, giving -4.9 and -6.9.
    showLocalPosY = -0.425f * h;
    hideLocalPosY = -0.6f * h;
    vec3LocalPos = transform().localPosition();
    vec3LocalPos.y = hideLocalPosY;
    transform().SetLocalPosition(vec3LocalPos);
    isShown_ = false;
    gameObject().SetActive(false);
}

void KSTDDeadLine::Show() {
    // A line still sliding out counts as active, so a call during Hide does nothing.
    if (gameObject().activeSelf()) return;
    gameObject().SetActive(true);
    hl::Tween::Cancel(gameObject());
    isShown_ = false;
    // vec3LocalPos keeps the hidden height, so the slide starts from below the view again.
    transform().SetLocalPosition(vec3LocalPos);
    // isShown_ turns true only after the full second, and Update needs it to end a run, so a line
    // still rising can't kill.
    hl::Tween::MoveLocalY(gameObject(), showLocalPosY, 1.0f).SetEase(hl::Ease::OutQuad).OnComplete([this] {
        isShown_ = true;
    });
}

void KSTDDeadLine::Hide() {
    if (!gameObject().activeSelf()) return;
    isShown_ = false;
    hl::Tween::Cancel(gameObject());
    hl::Tween::MoveLocalY(gameObject(), hideLocalPosY, 0.3f).SetEase(hl::Ease::Linear).OnComplete([this] {
        gameObject().SetActive(false);
    });
}

// ---- sky ----

void KSTDSkybox::Create(float distance, float fieldOfView, float aspect) {
    if (auto* r = GetComponent<hl::MeshRenderer>()) mat = r->sharedMaterial;
    const float h = 2.0f * std::tan(fieldOfView * 0.5f * hl::Mathf::Deg2Rad) * distance;
    transform().SetLocalScale({h * aspect, h, 0});
}

void KSTDSkybox::SetColor(const KSBackgroundData& bg) {
    if (!mat) return;
    mat->SetColor("_Color2", bg.skyTop);
    mat->SetColor("_Color", bg.skyBtm);
}

// ---- camera ----

void KSTDCamera::Create() {
    camera = GetComponent<hl::Camera>();
    const hl::Vector3 p = transform().localPosition();
    // The local height is zeroed, so the rig alone decides how high the camera stands.
    vec3LocalPos = {p.x, 0, p.z};
    transform().SetLocalPosition(vec3LocalPos);
    if (!camera) {
        hl::LogWarning("The camera rig has no camera; the view keeps its default size.");
        return;
    }
    // The camera's distance from the plane z = 0 gives the size of the view there, in world units.
    CamScreenHeightAtZero =
        std::abs(transform().position().z) * 2.0f * std::tan(camera->fieldOfView * 0.5f * hl::Mathf::Deg2Rad);
    CamScreenWidthAtZero = CamScreenHeightAtZero * camera->aspect();
    const float w = KSTDContainer::GoundWidth;
    // A view narrower than 1.1 shaft widths must follow sideways. With a shaft of 10 and a view of
    // 8 the ratio is 3 / 8 = 0.375: a target at x = 5 moves the camera to 1.875, and the view
    // reaches 5.875, past the wall at 5.
    TargetFollowRatioX = CamScreenWidthAtZero < 1.1f * w ? (1.1f * w - CamScreenWidthAtZero) / CamScreenWidthAtZero : 0.0f;
}

float KSTDCamera::GetPosY() const { return transform().position().y; }
float KSTDCamera::GetBottomPosY() const { return GetPosY() - CamScreenHeightAtZero / 2; }

void KSTDCamera::StartPlayBeginState() {
    vec3LocalPos.x = 0;
    transform().SetLocalPosition(vec3LocalPos);
}

void KSTDCamera::StartResultEndState() {
    vec3LocalPos.x = 0;
    hl::Tween::MoveLocal(gameObject(), vec3LocalPos, 0.3f).OnComplete([] {
        if (KSTDWallContainer::Instance) KSTDWallContainer::Instance->UpdateCollisionPos();
    });
}

void KSTDCamera::UpdatePlay() {
    if (!targetTrans) return;
    vec3LocalPos.x = targetTrans->position().x * TargetFollowRatioX;
    transform().SetLocalPosition(vec3LocalPos);
}

// ---- rig ----

void KSTDCamContainer::Create() {
    vec3Pos = transform().position();
    vec3Pos.y = HomePosY;
    transform().SetPosition(vec3Pos);
    KSTDCamera* cam = KSTDCamera::Instance;
    // This sets the view height read just below, so it must come first.
    if (cam) cam->Create();
    const float H = KSTDCamera::CamScreenHeightAtZero;
    // For a view 20 high, the rig follows from 0 above it, fastest from 5, death comes at 7 below,
    // and the dead line appears once the rig passes 7.5.
    MaxFastFollowThresholdY = H * 0.25f;
    MinFastFollowThresholdY = H * 0.0f;
    DeadLineDistance = H * -0.35f;
    deadLineShowPosY = H * 0.5f - 2.5f;
    const float fov = cam && cam->camera ? cam->camera->fieldOfView : 60.0f;
    const float aspect = cam && cam->camera ? cam->camera->aspect() : 9.0f / 16.0f;
    const float camZ = cam ? cam->transform().position().z : -17.5f;
    if (hl::Transform* t = transform().Find("Dead Line")) {
        deadLine = t->gameObject().GetComponent<KSTDDeadLine>();
        if (deadLine) deadLine->Create(std::abs(t->position().z - camZ), fov);
    }
    if (hl::Transform* t = transform().Find("Skybox")) {
        skybox = t->gameObject().GetComponent<KSTDSkybox>();
        if (skybox) skybox->Create(std::abs(t->position().z - camZ), fov, aspect);
    }
}

void KSTDCamContainer::Update() {
    const KSGameState s = KSTDFlow::Get().currGameState();
    if (s != KSGameState::PlayBegin && s != KSGameState::Play && s != KSGameState::PlayDeadBegin) return;
    KSTDCamera* cam = KSTDCamera::Instance;
    if (!cam || !cam->targetTrans) return;
    cam->UpdatePlay();
    followTargetPosY = cam->targetTrans->position().y;
    distanceFromTarget = followTargetPosY - vec3Pos.y;
    if (distanceFromTarget >= MinFastFollowThresholdY) {
        const float range = MaxFastFollowThresholdY - MinFastFollowThresholdY;
        // The higher the target, the shorter the smoothing: halfway through the range it is half
        // of SlowSmoothFollowTime, at the top 0. An empty range counts as the top, which avoids
        // dividing by zero.
        const float t = range > 0 ? std::min((distanceFromTarget - MinFastFollowThresholdY) / range, 1.0f) : 1.0f;
        const float smoothTime = SlowSmoothFollowTime * (1.0f - t);
        vec3Pos.y = hl::Mathf::SmoothDamp(vec3Pos.y, followTargetPosY, smoothFollowVelocityY, smoothTime,
                                          hl::Time::deltaTime());
    } else {
        if (distanceFromTarget <= DeadLineDistance && deadLine && deadLine->isShown()) {
            if (s == KSGameState::PlayBegin || s == KSGameState::Play)
                HL_TRACE("death", {{"cause", "dead line"}, {"y", followTargetPosY}, {"camera", vec3Pos.y}});
            KSTDFlow::Get().StartPlayDeadBeginState();
        }
        // The rig climbs one unit a second even over a falling target, so waiting brings the dead
        // line nearer.
        vec3Pos.y += hl::Time::smoothDeltaTime();
    }
    if (deadLine && !deadLine->gameObject().activeSelf() && vec3Pos.y > deadLineShowPosY) deadLine->Show();
    transform().SetPosition(vec3Pos);
}

void KSTDCamContainer::StartPlayBeginState() {
    KSTDCamera* cam = KSTDCamera::Instance;
    const bool revive = KSTDFlow::Get().continueCount() != 0;
    vec3Pos = transform().position();
    // A continued run starts at the character's height; from HomePosY the rig would have to catch
    // up the whole climb.
    vec3Pos.y = revive && cam && cam->targetTrans ? cam->targetTrans->position().y : HomePosY;
    transform().SetPosition(vec3Pos);
    if (cam) cam->StartPlayBeginState();
}

void KSTDCamContainer::StartResultEndState() {
    // Speed left over from the last follow would otherwise carry into the next one.
    smoothFollowVelocityY = 0;
    if (KSTDCamera::Instance) KSTDCamera::Instance->StartResultEndState();
    // When the next state is not the home screen, the rig and the dead line stay as they are.
    if (KSTDFlow::Get().nextGameState() != KSGameState::HomeBegin) return;
    if (deadLine) deadLine->Hide();
    // vec3Pos takes the final height at once while the tween moves the transform. Update would
    // write it straight over the slide, but it does nothing outside the play states.
    vec3Pos.y = HomePosY;
    hl::Tween::Move(gameObject(), vec3Pos, 0.3f).OnComplete([] {
        if (KSTDWallContainer::Instance) KSTDWallContainer::Instance->UpdateCollisionPos();
    });
}

void KSTDCamContainer::SetBgData(const KSBackgroundData& bg) {
    if (skybox) skybox->SetColor(bg);
}

HL_REGISTER_COMPONENT(KSTDCamContainer);
HL_REGISTER_COMPONENT(KSTDCamera);
HL_REGISTER_COMPONENT(KSTDDeadLine);
HL_REGISTER_COMPONENT(KSTDSkybox);

}  // namespace game
