#include "world/ks_td_autoplay.h"

#include <cmath>

#include "game/ks_const.h"
#include "world/ks_td_container.h"
#include "world/ks_td_obstacle.h"
#include "world/ks_world_flow.h"

namespace game {

namespace {
constexpr hl::LayerMask ObstacleMask = 1u << KSConst::LayerObstacle;
constexpr float Margin = 0.55f;  // the character's radius and a little room

bool FreeAt(float x, float y0, float y1) {
    for (float y = y0; y <= y1 + 1e-3f; y += 0.3f)
        for (float dx : {-Margin, 0.0f, Margin})
            if (hl::Physics2D::OverlapPoint({x + dx, y}, ObstacleMask)) return false;
    return true;
}
}  // namespace

bool KSTDAutoplayer::FindOpening(float lineY, float band, float fromX, float& outX) {
    const float half = KSTDContainer::GoundWidth / 2 - Margin;
    bool found = false;
    float best = 0;
    for (float x = -half; x <= half + 1e-3f; x += 0.25f) {
        if (!FreeAt(x, lineY - band / 2 - 0.5f, lineY + band / 2 + 0.5f)) continue;
        if (!found || std::abs(x - fromX) < std::abs(best - fromX)) best = x;
        found = true;
    }
    outX = found ? best : 0.0f;
    return found;
}

void KSTDAutoplayer::Press(hl::KeyCode key) {
    hl::InputEvent down;
    down.type = hl::InputEventType::KeyDown;
    down.key = key;
    hl::Input::Queue(down);
    held_ = key;
    ++taps_;
}

void KSTDAutoplayer::BeforeFrame() {
    if (held_ != hl::KeyCode::None) {
        hl::InputEvent up;
        up.type = hl::InputEventType::KeyUp;
        up.key = held_;
        hl::Input::Queue(up);
        held_ = hl::KeyCode::None;
        return;
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    KSTDFlow& flow = KSTDFlow::Get();
    const KSGameState s = flow.currGameState();
    if (s != KSGameState::PlayBegin && s != KSGameState::Play) return;
    KSTDUserContainer* user = KSTDUserContainer::Instance;
    KSTDCharacter* ch = user ? user->character() : nullptr;
    if (!ch || !ch->rigidbody2D) return;
    const hl::Vector3 p = ch->GetPos();
    const float vy = ch->rigidbody2D->isKinematic() ? 0.0f : ch->rigidbody2D->velocity().y;

    // Try the hop each way: the path of a jump from here, sampled over its rise.
    auto pathFree = [&](float dir) {
        for (float t = 0.03f; t <= 0.5f; t += 0.03f) {
            float x = p.x + dir * 8.0f * t;
            const float half = KSTDContainer::GoundWidth / 2 - 0.35f;
            if (x > half) x = 2 * half - x;  // the wall turns it back
            if (x < -half) x = -2 * half - x;
            const float y = p.y + 20.0f * t - 25.0f * t * t;
            if (!FreeAt(x, y - 0.45f, y + 0.45f)) return false;
        }
        return true;
    };
    const bool falling = vy <= 0.5f;
    if (!falling && vy > -12.0f) return;
    float targetX = 0;
    FindOpening(p.y + 4.0f, 1.0f, p.x, targetX);
    const float prefer = targetX > p.x ? 1.0f : -1.0f;
    float dir = 0;
    if (flow.playMode() == KSPlayMode::UpLeftRight) {
        if (pathFree(prefer)) dir = prefer;
        else if (pathFree(-prefer)) dir = -prefer;
    } else if (pathFree(flow.playJumpDir())) {
        dir = flow.playJumpDir();
    }
    if (dir == 0) {
        if (vy > -12.0f) return;  // wait for the way to clear while there is room to fall
        dir = prefer;
    }
    Press(flow.playMode() == KSPlayMode::UpLeftRight ? (dir > 0 ? hl::KeyCode::Right : hl::KeyCode::Left)
                                                     : hl::KeyCode::Right);
    waitFrames_ = 6;
}

}  // namespace game
