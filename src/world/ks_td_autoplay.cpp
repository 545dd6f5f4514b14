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
    for (float y = y0; y <= y1 + 1e-3f; y += 0.5f)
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

    // The next line that is not yet below the character.
    float lineY = 1e9f, band = 1;
    if (KSTDObstaclePool* pool = KSTDObstaclePool::Instance)
        for (KSTDObstacleLine* line : pool->llUsingObsLine) {
            const float y = line->GetPosY();
            const float b = KSTDObstacleContainer::Instance
                                ? KSTDObstacleContainer::Instance->GetObstacleDistanceY(line->obsType, 1)
                                : 1.0f;
            if (y + b / 2 + 0.6f > p.y && y < lineY) {
                lineY = y;
                band = b;
            }
        }
    float targetX = 0;
    bool open = true;
    if (lineY < 1e8f) open = FindOpening(lineY, band, p.x, targetX);
    const float below = lineY - band / 2 - p.y;  // room left under the line's band
    // Hold below a closed line; otherwise climb, tapping at the top of each hop.
    const bool wantClimb = open || below > 4.5f;
    const bool falling = vy <= 0.5f;
    const bool tooLow = p.y < lineY - band / 2 - 2.5f || open;
    if (!(falling && wantClimb && tooLow) && !(vy < -12.0f)) return;
    float dir = targetX > p.x ? 1.0f : -1.0f;
    if (flow.playMode() == KSPlayMode::UpLeftRight) {
        Press(dir > 0 ? hl::KeyCode::Right : hl::KeyCode::Left);
    } else {
        Press(hl::KeyCode::Right);  // one-tap: both areas jump the same way
    }
    waitFrames_ = 6;
}

}  // namespace game
