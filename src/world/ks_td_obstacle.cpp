/*
 * Lays out lines of obstacles across the shaft, moves them and recycles them. The pool makes lines
 * and obstacles in advance; showing a line draws its random layout, borrows obstacles through
 * Place and starts their motions, and hiding it gives them back. Each motion exists twice, as a
 * running tween and as a recorded formula that ValueAt can evaluate for a given time, so timings
 * must be changed in both. The current wave decides which easings can be drawn, and the world root
 * supplies the shaft width. The pool has to be created before lines are spawned.
 */
#include "world/ks_td_obstacle.h"

#include <algorithm>
#include <cmath>

#include "game/ks_const.h"
#include "world/ks_play_manager.h"
#include "world/ks_td_camera.h"
#include "world/ks_td_container.h"
#include "world/ks_world_flow.h"

namespace game {

namespace {
// Read afresh on each use, because the width is only set when the world is created.
float W() { return KSTDContainer::GoundWidth; }
// Each call uses up one random draw, so adding, dropping or moving a call shifts the draws that
// follow.
float Sign() { return hl::Random::Range(0, 2) == 1 ? 1.0f : -1.0f; }
}  // namespace

std::string_view ToString(KSObstacleType type) {
    switch (type) {
        case KSObstacleType::None: return "None";
        case KSObstacleType::CubeStatic: return "CubeStatic";
        case KSObstacleType::BarShortStatic: return "BarShortStatic";
        case KSObstacleType::DiagonalStatic: return "DiagonalStatic";
        case KSObstacleType::BarShortRot: return "BarShortRot";
        case KSObstacleType::CubeAniMoveVer: return "CubeAniMoveVer";
        case KSObstacleType::BarAniMoveHor: return "BarAniMoveHor";
        case KSObstacleType::BarShortAniMove: return "BarShortAniMove";
        case KSObstacleType::DiagonalAniMove: return "DiagonalAniMove";
        case KSObstacleType::DiamondRot: return "DiamondRot";
        case KSObstacleType::BarLongStatic: return "BarLongStatic";
        case KSObstacleType::BarLongAniMove: return "BarLongAniMove";
        case KSObstacleType::Compressor: return "Compressor";
        case KSObstacleType::End: return "End";
    }
    // Reached only by a value outside the enum. The switch has no default, which lets a compiler
    // warn about a new type without a name.
    return "Unknown";
}

// The colour tells how an obstacle behaves: white stands still, blue turns, pink moves back and
// forth, green opens and closes. Types without a colour return false but still set out to white,
// so the caller can paint with it.
bool ObstacleColor(KSObstacleType type, hl::Color& out) {
    switch (type) {
        case KSObstacleType::CubeStatic:
        case KSObstacleType::BarShortStatic:
        case KSObstacleType::DiagonalStatic:
        case KSObstacleType::BarLongStatic: out = hl::Color::FromBytes(255, 255, 255); return true;
        case KSObstacleType::BarShortRot:
        case KSObstacleType::DiamondRot: out = hl::Color::FromBytes(0, 192, 255); return true;
        case KSObstacleType::CubeAniMoveVer:
        case KSObstacleType::BarAniMoveHor:
        case KSObstacleType::BarShortAniMove:
        case KSObstacleType::DiagonalAniMove:
        case KSObstacleType::BarLongAniMove: out = hl::Color::FromBytes(255, 64, 128); return true;
        case KSObstacleType::Compressor: out = hl::Color::FromBytes(0, 192, 64); return true;
        default: out = hl::Color::White(); return false;
    }
}

// Below wave 10 no random number is drawn at all. Wave 10 adds the second easing to the choice and
// wave 20 the third, so the wave also affects the run's sequence of draws.
static int DrawEaseIndex(int wave) {
    if (wave >= 20) return hl::Random::Range(0, 3);
    if (wave >= 10) return hl::Random::Range(0, 2);
    return 0;
}

hl::Ease DrawMoveEase(int wave) {
    switch (DrawEaseIndex(wave)) {
        case 1: return hl::Ease::InOutQuad;
        case 2: return hl::Ease::InOutBack;
        default: return hl::Ease::Linear;
    }
}

// Used for the opening stroke only; closing has a fixed easing.
hl::Ease DrawCompressorEase(int wave) {
    switch (DrawEaseIndex(wave)) {
        case 1: return hl::Ease::InQuad;
        case 2: return hl::Ease::OutBack;
        default: return hl::Ease::Linear;
    }
}

// Blends from a larger to a smaller factor as difficulty plus wave goes from 2 to 12, and holds
// the end values outside that range. For n = 2 the ends are about 7.21 and 3.72, so a sum of 7
// gives about 5.47.
float DiamondLineFactor(int n, int difficultyPlusWave) {
    const float fn = static_cast<float>(n);
    const float a = ((fn + 0.7f) + 0.6f * fn * fn) * 1.414f;
    const float b = ((fn + 0.15f) + 0.12f * fn * fn) * 1.414f;
    const float t = hl::Mathf::Clamp01(static_cast<float>(difficultyPlusWave - 2) / 10.0f);
    return a + (b - a) * t;
}

// ---- one obstacle ----

float KSTDObstacleMotion::ValueAt(float time) const {
    const float clock = time - startTime;
    // Before the start time, which includes the delay, the value rests at its start. The duration
    // check also keeps the divisions below from dividing by zero.
    if (kind == Kind::None || clock <= 0 || duration <= 0) return from;
    switch (kind) {
        case Kind::MoveLocalX:
        case Kind::MoveLocalY: {
            // Counts finished legs; odd ones run backwards. From -2 to 2 with 4 seconds a leg, a
            // clock of 5 is leg 1 at ratio 0.25, turned into 0.75, which is 1 with linear easing.
            const float legs = std::floor(clock / duration);
            float ratio = clock / duration - legs;
            if (static_cast<long long>(legs) % 2 == 1) ratio = 1 - ratio;  // the way back
            return from + (to - from) * hl::EaseValue(ease, ratio);
        }
        case Kind::RotateZ: {
            // Here to is an angle to add, not an end angle. With 180 degrees in 4 seconds, a clock
            // of 5 is a quarter into the second turn, 45 degrees past the start when linear.
            const float ratio = clock / duration - std::floor(clock / duration);
            return from + to * hl::EaseValue(ease, ratio);  // each turn starts again from the same angle
        }
        case Kind::Compressor: {
            // A cycle lasts 3 seconds: 2 to open, half a second to close and half a second at
            // rest. A clock of 5.25 gives p = 2.25, halfway through closing. These numbers must
            // match CompressorOpen and its repeat interval.
            const float p = clock - 3.0f * std::floor(clock / 3.0f);
            if (p < 2.0f) return from + (to - from) * hl::EaseValue(ease, p / 2.0f);
            if (p < 2.5f) return to + (from - to) * hl::EaseValue(hl::Ease::InCirc, (p - 2.0f) / 0.5f);
            return from;
        }
        case Kind::None: break;
    }
    return from;
}

void KSTDObstacle::Create() {
    rigidbody2D = GetComponent<hl::Rigidbody2D>();
    // Physics stays off until a show has finished growing the obstacle.
    if (rigidbody2D) rigidbody2D->SetSimulated(false);
    faceTrans = transform().Find("Face");
    if (faceTrans) {
        faceTrans->SetLocalPosition({0, 0, -0.54f});
        if (auto* r = faceTrans->gameObject().GetComponent<hl::MeshRenderer>()) {
            // Each obstacle paints its own copy of the face.
            if (r->mesh) r->mesh = std::make_shared<hl::Mesh>(*r->mesh);
            // Stays null when there is no face or mesh, and SetColor then paints nothing.
            faceMesh = r->mesh;
        }
    }
    Hide();
}

void KSTDObstacle::Show(KSObstacleType type, float localPosX, float scaleX, float scaleY) {
    obsType = type;
    // Obstacles are reused, so the motion of the last show must not linger. The caller starts a
    // new one after Show returns.
    motion = {};
    gameObject().SetActive(true);
    transform().SetLocalPosition({localPosX, 0, 0});
    transform().SetLocalEulerAngles(type == KSObstacleType::DiamondRot ? hl::Vector3(0, 0, 45) : hl::Vector3(0));
    // Grows from zero to full size. The body is simulated only once that tween completes, so it
    // takes no part in collisions while growing.
    transform().SetLocalScale({0, 0, 1});
    vec3Scale = {scaleX, scaleY, 1};
    if (rigidbody2D) rigidbody2D->SetSimulated(false);
    hl::Tween::Scale(gameObject(), vec3Scale, ShowAniDuration).SetEase(hl::Ease::OutBack).OnComplete([this] {
        if (rigidbody2D) rigidbody2D->SetSimulated(true);
    });
    SetColor(type);
    // Keeps the black border equally wide at every size. At scale 2 the face gets 0.95, which is
    // 1.9 in the line's units, or 0.05 free on each side; at scale 0.5 it gets 0.8, again 0.05 a
    // side. A scale of zero would divide by zero.
    if (faceTrans) faceTrans->SetLocalScale({1 - 0.1f / scaleX, 1 - 0.1f / scaleY, 1});
}

void KSTDObstacle::SetColor(KSObstacleType type) {
    hl::Color c;
    if (!ObstacleColor(type, c)) hl::LogWarning("{} is not defined.", ToString(type));
    // Comparing the first vertex is enough, as the whole face is painted in one colour; a reused
    // obstacle of the same colour skips the repaint.
    if (faceMesh && (faceMesh->colors.empty() || faceMesh->colors.front() != c)) faceMesh->SetColors(c);
}

void KSTDObstacle::Hide() {
    hl::Tween::Cancel(gameObject());
    // Needed for compressors: their repeating call would otherwise start new tweens on an obstacle
    // that is back in the pool.
    CancelInvoke();
    motion = {};
    if (rigidbody2D) rigidbody2D->SetSimulated(false);
    gameObject().SetActive(false);
}

bool KSTDObstacle::IsShown() const { return gameObject().activeSelf(); }

void KSTDObstacle::SetAniMoveLocalX(float targetPos, float duration, float delay) {
    // The easing is drawn first because RecordMotion copies it, and the start position is read
    // before the tween moves anything. The movement then goes back and forth until Hide.
    tweenType = DrawMoveEase(CurrentWave());
    RecordMotion(KSTDObstacleMotion::Kind::MoveLocalX, transform().localPosition().x, targetPos, duration, delay);
    hl::Tween::MoveLocalX(gameObject(), targetPos, duration).SetEase(tweenType).SetLoopPingPong(-1).SetDelay(delay);
}

void KSTDObstacle::SetAniMoveLocalY(float targetPos, float duration, float delay) {
    tweenType = DrawMoveEase(CurrentWave());
    RecordMotion(KSTDObstacleMotion::Kind::MoveLocalY, transform().localPosition().y, targetPos, duration, delay);
    hl::Tween::MoveLocalY(gameObject(), targetPos, duration).SetEase(tweenType).SetLoopPingPong(-1).SetDelay(delay);
}

// Turns by addTarget, then starts again from the first angle. A bar turned by 180 degrees or a
// square turned by 90 looks as it did before, so the jump back is not seen.
void KSTDObstacle::SetAniRotateZ(float addTarget, float duration, float delay) {
    tweenType = DrawMoveEase(CurrentWave());
    RecordMotion(KSTDObstacleMotion::Kind::RotateZ, transform().localEulerAngles().z, addTarget, duration, delay);
    hl::Tween::RotateAroundZ(gameObject(), addTarget, duration).SetEase(tweenType).SetLoopClamp(-1).SetDelay(delay);
}

void KSTDObstacle::SetAniCompressor(float closePosX, float openPosX) {
    tweenType = DrawCompressorEase(CurrentWave());
    compressorClose_ = closePosX;
    compressorOpen_ = openPosX;
    // The obstacle already stands at its closed position, which is why closed is the start value.
    // The first opening comes after 3 seconds, hence the recorded delay of 3.
    RecordMotion(KSTDObstacleMotion::Kind::Compressor, closePosX, openPosX, 2.0f, 3.0f);
    InvokeRepeating("CompressorOpen", 3.0f, 3.0f, [this] { CompressorOpen(); });
}

// A motion started now takes its first step in this frame's tween phase, so its clock already counts
// this frame's delta; the delay holds it still until then.
void KSTDObstacle::RecordMotion(KSTDObstacleMotion::Kind kind, float from, float to, float duration, float delay) {
    motion.kind = kind;
    motion.ease = tweenType;
    motion.from = from;
    motion.to = to;
    motion.duration = duration;
    // At time 10 with a frame delta of 0.02 and a delay of 0.3, the start time is 10.28.
    motion.startTime = hl::Time::time() - hl::Time::deltaTime() + delay;
}

// Opening and closing take 2.5 of the 3 seconds between calls, so the obstacle is closed again
// before the next opening starts.
void KSTDObstacle::CompressorOpen() {
    hl::Tween::MoveX(gameObject(), compressorOpen_, 2.0f).SetEase(tweenType).OnComplete([this] {
        hl::Tween::MoveX(gameObject(), compressorClose_, 0.5f).SetEase(hl::Ease::InCirc);
    });
}

// ---- wall bump ----

void KSTDObstacleWall::Create() {
    arrCubeObj.clear();
    for (hl::Transform* child : transform().children()) arrCubeObj.push_back(&child->gameObject());
    gameObject().SetActive(false);
}

void KSTDObstacleWall::Show(float posY) {
    gameObject().SetActive(true);
    const bool oneTap = KSTDFlow::Get().playMode() == KSPlayMode::UpOneTap;
    // In one-tap mode only the second cube is shown; in other modes all are. The counter is a
    // member and ends at the number of cubes.
    for (cubeIndex = 0; cubeIndex < static_cast<int>(arrCubeObj.size()); ++cubeIndex)
        arrCubeObj[static_cast<std::size_t>(cubeIndex)]->SetActive(oneTap ? cubeIndex == 1 : true);
    direction = hl::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
    // Slides in from 1.5 beyond the side of the shaft. With width 10 on the right, it goes from
    // 6.5 to 5.
    moveFromX = direction * (W() / 2 + 1.5f);
    moveToX = direction * W() / 2;
    transform().SetPosition({moveFromX, posY, 0});
    hl::Tween::MoveLocalX(gameObject(), moveToX, 0.3f).SetEase(hl::Ease::OutQuad);
}

void KSTDObstacleWall::Hide() {
    hl::Tween::Cancel(gameObject());
    gameObject().SetActive(false);
}

// ---- one line ----

void KSTDObstacleLine::Create() {
    centerTrans = transform().Find("Center");
    // Without a centre child the line itself takes that role, so tilts and parenting still have a
    // target.
    if (!centerTrans) centerTrans = &transform();
    if (hl::Transform* w = transform().Find("Wall")) obsWall = w->gameObject().GetComponent<KSTDObstacleWall>();
    if (obsWall) obsWall->Create();
    // Nodes for the most obstacles a line shows, made here rather than in play.
    spareNodes_.resize(static_cast<std::size_t>(KSTDObstacleContainer::MaxCubeAniMoveVerCount), nullptr);
}

float KSTDObstacleLine::GetPosY() const { return transform().position().y; }

// Borrows one obstacle, attaches it to this line and shows it. The result is null when the pool
// cannot supply one, so callers must check it before starting a motion; the line then simply has
// one fewer.
KSTDObstacle* KSTDObstacleLine::Place(float x, float sx, float sy) {
    KSTDObstaclePool* pool = KSTDObstaclePool::Instance;
    KSTDObstacle* obs = pool ? pool->SpawnObstacle() : nullptr;
    if (!obs) return nullptr;
    if (spareNodes_.empty()) {
        llObstacle.push_back(obs);
    } else {  // reuse a node an earlier show left behind
        // The node may still hold a pointer from an earlier show, so it is overwritten before it
        // joins the list.
        spareNodes_.front() = obs;
        llObstacle.splice(llObstacle.end(), spareNodes_, spareNodes_.begin());
    }
    // Attached before Show, which sets position and angle relative to the centre; that is how a
    // tilted centre tilts the whole line.
    obs->transform().SetParent(centerTrans, false);
    obs->Show(obsType, x, sx, sy);
    return obs;
}

// Expects a hidden line, because Place adds to the obstacles already held. Random draws happen
// inside the chosen case, so their order there is part of what a repeated run relies on.
void KSTDObstacleLine::Show(KSObstacleType type, float posY, float defaultObsDistX, float obsDistY,
                            float obsScaleX, float obsScaleY, int obsShowCount, float obsWallPosY) {
    obsType = type;
    gameObject().SetActive(true);
    transform().SetPosition({0, posY, 0});
    // Removes the tilt that a diagonal layout may have left on this reused line.
    centerTrans->SetLocalEulerAngles({0, 0, 0});
    obsLocalPosX = 0;
    aniDuration = 4;
    aniDelay = 0.3f;
    const float w = W();
    const float S = 1.2f * w;
    const bool oneTap = KSTDFlow::Get().playMode() == KSPlayMode::UpOneTap;
    float g = defaultObsDistX;
    const float sx = obsScaleX;
    const float sy = obsScaleY;
    const int n = obsShowCount;
    // Spreads n cubes evenly over 1.2 times the shaft width. With width 10 and three cubes, S is
    // 12 and they stand at -3, 0 and 3.
    auto cubeX = [&](int j) { return (j + 1) * S / (n + 1) - S / 2; };
    // Two bars with a gap between their inner edges, centred up to a quarter of the width off the
    // middle. A gap of 3 with bars 5 long puts their centres 4 from the gap's centre, so the edges
    // lie 1.5 from it.
    auto gate = [&](float gap) {
        const float c = w * 0.25f * hl::Random::Range(-1.0f, 1.0f);
        const float h = (gap + sx) / 2;
        Place(c - h, sx, sy);
        Place(c + h, sx, sy);
    };
    // Both bars travel from one side to its mirror image. With width 10, gap 3, bars 5 long and a
    // positive sign, the left goes from -1.5 to -6.5 and the right from 6.5 to 1.5. The gap is 3
    // at both ends; each bar draws its own easing, so from wave 10 on it can vary in between.
    auto movingGate = [&](float gap) {
        const float c = Sign() * w * 0.25f;
        const float h = (gap + sx) / 2;
        if (KSTDObstacle* a = Place(c - h, sx, sy)) a->SetAniMoveLocalX(-c - h, aniDuration, aniDelay);
        if (KSTDObstacle* b = Place(c + h, sx, sy)) b->SetAniMoveLocalX(-c + h, aniDuration, aniDelay);
    };
    switch (type) {
        case KSObstacleType::CubeStatic:
            for (int j = 0; j < n; ++j) Place(cubeX(j), sx, sy);
            break;
        case KSObstacleType::BarLongStatic:
            // Long bars get a wider gap, wider still in one-tap mode: 2 becomes 3 or 4.2.
            g *= oneTap ? 2.1f : 1.5f;
            gate(g);
            break;
        case KSObstacleType::BarShortStatic: gate(g); break;
        case KSObstacleType::DiagonalStatic:
            centerTrans->SetLocalEulerAngles({0, 0, Sign() * KSTDObstacleContainer::DiagonalEulerAngleZ});
            gate(g * 0.9f);
            break;
        case KSObstacleType::BarShortRot: {
            // Keeps the unturned bar inside the shaft: at width 10 a bar 4 long is centred between
            // -3 and 3, so its ends reach the sides at most.
            const float x = (w - sx) * hl::Random::Range(-0.5f, 0.5f);
            if (KSTDObstacle* o = Place(x, sx, sy)) o->SetAniRotateZ(Sign() * 180.0f, 4, 0.5f);
            break;
        }
        case KSObstacleType::CubeAniMoveVer:
            // Even cubes wait 2 seconds, exactly one leg, so neighbours move in opposite
            // directions once all are under way.
            for (int j = 0; j < n; ++j)
                if (KSTDObstacle* o = Place(cubeX(j), sx, sy)) o->SetAniMoveLocalY(obsDistY / 2, 2, j % 2 == 0 ? 2.0f : 0.0f);
            break;
        case KSObstacleType::BarAniMoveHor: {
            // Leaves the bar's thickness free between its end and the side: width 10, length 4 and
            // thickness 0.5 give 2.5. The duration grows with the distance, here 2 seconds for 5
            // units, so the average speed stays the same for every bar length.
            const float D = Sign() * ((w - sx) / 2 - sy);
            aniTargetX = -D;
            if (KSTDObstacle* o = Place(D, sx, sy)) o->SetAniMoveLocalX(-D, std::abs(D) / (w / 2) * 4, 0.3f);
            break;
        }
        case KSObstacleType::BarLongAniMove:
            g *= oneTap ? 2.1f : 1.5f;
            movingGate(g);
            break;
        case KSObstacleType::BarShortAniMove: movingGate(g); break;
        case KSObstacleType::DiagonalAniMove:
            centerTrans->SetLocalEulerAngles({0, 0, Sign() * KSTDObstacleContainer::DiagonalEulerAngleZ});
            movingGate(g * 0.9f);
            break;
        case KSObstacleType::DiamondRot: {
            // Works out to the shaft width divided by n, which spaces the centres evenly. With
            // width 10 and two diamonds they stand at -2.5 and 2.5.
            const float L = (w - n * sx) / n + sx;
            for (int i = 0; i < n; ++i) {
                KSTDObstacle* o = Place(-(n - 1) / 2.0f * L + i * L, sx, sy);
                if (!o) continue;
                // Only the outermost two turn, in opposite directions; those between stand still.
                // A single diamond counts as the first.
                if (i == 0) o->SetAniRotateZ(90, 2, 0.5f);
                else if (i == n - 1) o->SetAniRotateZ(-90, 2, 0.5f);
            }
            break;
        }
        case KSObstacleType::Compressor: {
            // The halves meet at a random point but open to the same place each time. At width 10
            // the inner edges stop at -4 and 4, wherever the meeting point was.
            const float c = w * 0.25f * hl::Random::Range(-1.0f, 1.0f);
            const float k = sx / 2;
            if (KSTDObstacle* l = Place(c - k, sx, sy)) l->SetAniCompressor(c - k, -(w / 2 - 1) - k);
            if (KSTDObstacle* r = Place(c + k, sx, sy)) r->SetAniCompressor(c + k, (w / 2 - 1) + k);
            break;
        }
        // The line stays active without obstacles, and the wall bump below can still appear.
        default: hl::LogWarning("{} is not defined.", ToString(type)); break;
    }
    // A height of zero or less means that this line has no wall bump.
    if (obsWallPosY > 0 && obsWall) obsWall->Show(obsWallPosY);
}

void KSTDObstacleLine::Hide() {
    KSTDObstaclePool* pool = KSTDObstaclePool::Instance;
    for (KSTDObstacle* obs : llObstacle) {
        if (pool) pool->DespawnObstacle(obs);
        else obs->Hide();
    }
    // Keeps the list nodes for the next show instead of freeing them. The obstacle list is empty
    // afterwards, so hiding twice returns nothing twice.
    spareNodes_.splice(spareNodes_.end(), llObstacle);
    if (obsWall) obsWall->Hide();
    gameObject().SetActive(false);
}

// ---- pool ----

void KSTDObstaclePool::Create() {
    obsLinePref = hl::Resources::Load<hl::Prefab>("Prefabs/TD/Obs Line");
    obstaclePref = hl::Resources::Load<hl::Prefab>("Prefabs/TD/Obstacle");
    if (!obsLinePref || !obstaclePref)
        hl::Application::FailToStart("The obstacle templates Prefabs/TD/Obs Line.json and Prefabs/TD/Obstacle.json are missing or damaged; the game cannot start.");
    for (int i = 0; i < InitObsLineCount; ++i) MakeLine();
    for (int i = 0; i < InitObstacleCount; ++i) MakeObstacle();
    // A line holds at most six obstacles: parent six under each centre once, so that its child list
    // already has the room when lines are shown in play.
    for (KSTDObstacleLine* line : llUnusedObsLine) {
        if (!line->centerTrans) continue;
        auto it = llUnusedObstacle.begin();
        for (int i = 0; i < KSTDObstacleContainer::MaxCubeAniMoveVerCount && it != llUnusedObstacle.end(); ++i, ++it)
            (*it)->transform().SetParent(line->centerTrans, false);
        // Takes all obstacles back before the next line's turn, so the same first six serve each
        // line and none stays attached to one.
        for (KSTDObstacle* obs : llUnusedObstacle) obs->transform().SetParent(&transform(), false);
    }
}

// Bodies share one black copy per original mesh, so painting costs nothing per obstacle.
void KSTDObstaclePool::PaintBlack(hl::GameObject& root, bool childrenOnly) {
    root.ForEachInHierarchy([&](hl::GameObject& go) {
        if (childrenOnly && &go == &root) return;
        // Faces keep their own mesh, since each is coloured by obstacle type.
        if (go.name() == "Face") return;
        auto* r = go.GetComponent<hl::MeshRenderer>();
        if (!r || !r->mesh) return;
        // Matches the black copy as well as the original, so an object that is already black is
        // not copied and painted again.
        for (auto& [original, black] : blackMeshes_)
            if (original == r->mesh.get() || black == r->mesh) {
                r->mesh = black;
                return;
            }
        auto black = std::make_shared<hl::Mesh>(*r->mesh);
        black->SetColors(hl::Color::Black());
        blackMeshes_.emplace_back(r->mesh.get(), black);
        r->mesh = black;
    });
}

// Adds an inactive line to the unused list. On failure the list stays as it was, which is how
// SpawnObstacleLine notices.
void KSTDObstaclePool::MakeLine() {
    if (!obsLinePref) return;
    hl::GameObject* go = hl::GameObject::Instantiate("Prefabs/TD/Obs Line", &transform());
    KSTDObstacleLine* line = go ? go->GetComponent<KSTDObstacleLine>() : nullptr;
    if (!line) return;
    if (hl::Transform* wall = go->transform().Find("Wall")) PaintBlack(wall->gameObject(), true);
    line->Create();
    go->SetActive(false);
    llUnusedObsLine.push_back(line);
    ++madeLines_;
}

void KSTDObstaclePool::MakeObstacle() {
    if (!obstaclePref) return;
    hl::GameObject* go = hl::GameObject::Instantiate("Prefabs/TD/Obstacle", &transform());
    KSTDObstacle* obs = go ? go->GetComponent<KSTDObstacle>() : nullptr;
    if (!obs) return;
    PaintBlack(*go, false);
    obs->Create();
    llUnusedObstacle.push_back(obs);
    ++madeObstacles_;
}

// Makes a new line only when none is free, so the pool grows in play only past its initial stock.
// The line comes back still hidden; the caller has to show it. Moving the list node needs no
// allocation.
KSTDObstacleLine* KSTDObstaclePool::SpawnObstacleLine() {
    if (llUnusedObsLine.empty()) MakeLine();
    if (llUnusedObsLine.empty()) return nullptr;
    llUsingObsLine.splice(llUsingObsLine.end(), llUnusedObsLine, llUnusedObsLine.begin());
    return llUsingObsLine.back();
}

void KSTDObstaclePool::DespawnObstacleLine(KSTDObstacleLine* line) {
    // Hiding first sends the line's obstacles back to the pool. A line that is not in use is just
    // hidden and changes neither list of lines.
    line->Hide();
    auto it = std::find(llUsingObsLine.begin(), llUsingObsLine.end(), line);
    if (it != llUsingObsLine.end()) llUnusedObsLine.splice(llUnusedObsLine.end(), llUsingObsLine, it);
}

KSTDObstacle* KSTDObstaclePool::SpawnObstacle() {
    if (llUnusedObstacle.empty()) MakeObstacle();
    if (llUnusedObstacle.empty()) return nullptr;
    llUsingObstacle.splice(llUsingObstacle.end(), llUnusedObstacle, llUnusedObstacle.begin());
    return llUsingObstacle.back();
}

void KSTDObstaclePool::DespawnObstacle(KSTDObstacle* obstacle) {
    obstacle->Hide();
    // Leaves the line's centre, so the obstacle no longer follows that line's tilt or position.
    // The line's own list is untouched here, which lets its Hide loop over it while calling this.
    obstacle->transform().SetParent(&transform(), false);
    auto it = std::find(llUsingObstacle.begin(), llUsingObstacle.end(), obstacle);
    if (it != llUsingObstacle.end()) llUnusedObstacle.splice(llUnusedObstacle.end(), llUsingObstacle, it);
}

void KSTDObstaclePool::ClearAll() {
    // Each round moves the front line to the unused list, so the loop ends when none is in use.
    // The parent is reset too, in case a line was attached elsewhere while in use.
    while (!llUsingObsLine.empty()) {
        KSTDObstacleLine* line = llUsingObsLine.front();
        line->transform().SetParent(&transform(), false);
        line->Hide();
        llUnusedObsLine.splice(llUnusedObsLine.end(), llUsingObsLine, llUsingObsLine.begin());
    }
    // Every obstacle went back with its line.
    if (!llUsingObstacle.empty()) llUnusedObstacle.splice(llUnusedObstacle.end(), llUsingObstacle);
}

HL_REGISTER_COMPONENT(KSTDObstacle);
HL_REGISTER_COMPONENT(KSTDObstacleWall);
HL_REGISTER_COMPONENT(KSTDObstacleLine);
HL_REGISTER_COMPONENT(KSTDObstaclePool);

}  // namespace game
