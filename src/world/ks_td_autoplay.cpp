/*
 * Plays by searching ahead: BeforeFrame copies the world into a small model through Observe,
 * estimates the physics clock in TrackSteps, then either replays the current course to see that it
 * still holds or has Plan search pairs of taps for a better one. Simulated steps all go through
 * Advance, which moves a body, bounces it off solids, tests it against obstacles and lets a
 * modelled camera follow. Observe must come first, since it fills the boxes, solids and step
 * length the others read, and TrackSteps must run before any StepsBy. A key goes down only when
 * the course's first tap is due.
 */
#include "world/ks_td_autoplay.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "world/ks_td_camera.h"
#include "world/ks_td_container.h"
#include "world/ks_td_obstacle.h"
#include "world/ks_world_flow.h"

namespace game {

namespace {
constexpr float Radius = 0.35f;        // the character's circle
constexpr float SkinRadius = 0.01f;    // solid boxes keep this skin in the physics
constexpr float HitMargin = 0.06f;     // closer than this to an obstacle counts as a hit
constexpr float ClearCap = 1.2f;       // clearance beyond this earns nothing more
constexpr float Restitution = 0.2f;    // the character's and the walls' bounciness
constexpr float BounceThreshold = 1.0f;
constexpr float DeadLineMargin = 0.6f;
constexpr float LookAboveY = 24.0f;    // lines farther above or below than these are left out
constexpr float LookBelowY = 10.0f;

// Tap times to try, in frames from now, and the waits before the second tap.
// Left-right play tries both ways at each tap, so it gets a coarser grid.
constexpr int FirstTapFramesOneTap[] = {0, 2, 4, 6, 8, 11, 14, 18, 22, 27, 33};
// The latest second tap needs entry 33 + 30 + 1 = 64 of stepsBy_; longer grids must stay within
// MaxFrames.
constexpr int SecondTapWaitsOneTap[] = {8, 12, 16, 20, 25, 30};
constexpr int FirstTapFramesLeftRight[] = {0, 2, 4, 7, 10, 14, 19, 25};
constexpr int SecondTapWaitsLeftRight[] = {9, 14, 20, 27};
constexpr int HorizonSteps = 80;       // 1.6 s ahead
constexpr int HardAfterLastTap = 20;   // the planned part ends this many steps after the second tap
constexpr int PolicyTapGap = 18;       // the continuation taps at most this often, in steps
// The continuation either climbs (taps soon after the top of a hop) or hovers (lets it fall back first).
constexpr float ClimbTapBelowVy = -2.0f;
constexpr float HoverTapBelowVy = -14.0f;
constexpr int ContinuedCandidates = 8; // leaves whose continuation is played out
constexpr int ReplanFrames = 15;       // a fresh plan at least this often

float Rad(float degrees) { return degrees * hl::Mathf::Deg2Rad; }
// What a leaf's planned part is worth: room from the obstacles first, then height.
float HardScore(float clearance, float climb) { return 4.0f * std::min(clearance, 1.0f) + 0.25f * climb; }
}  // namespace

// Stamps start at 0 and Observe raises poseStamp_ before any lookup, so no pose counts as worked
// out at first.
KSTDAutoplayer::KSTDAutoplayer()
    : poses_(static_cast<std::size_t>(PoseSteps) * MaxBoxes),
      poseStamps_(static_cast<std::size_t>(PoseSteps) * MaxBoxes, 0) {}

// The velocity is replaced, not added to, so a tap during a fast fall gives the same rise as one
// from rest.
void KSTDAutoplayer::Jump(Body& b, float dir) {
    if (dir != 0) b.dir = dir;
    b.kinematic = false;
    b.vx = b.dir * KSTDCharacter::JumpSpeedX;
    b.vy = KSTDCharacter::JumpSpeedY;
}

// A false return comes before any model member is changed, so the model then still describes an
// earlier moment and must not be stepped. Without an obstacle pool the result is still true, with
// the walls and the ground alone.
bool KSTDAutoplayer::Observe(Body& out) {
    KSTDFlow& flow = KSTDFlow::Get();
    const KSGameState s = flow.currGameState();
    if (s != KSGameState::PlayBegin && s != KSGameState::Play) return false;
    KSTDUserContainer* user = KSTDUserContainer::Instance;
    KSTDCharacter* ch = user ? user->character() : nullptr;
    if (!ch || !ch->rigidbody2D || !ch->collider2D || !ch->collider2D->enabled()) return false;

    const hl::Vector3 p = ch->GetPos();
    out.x = p.x;
    out.y = p.y;
    out.kinematic = ch->rigidbody2D->isKinematic();
    const hl::Vector2 v = out.kinematic ? hl::Vector2(0, 0) : ch->rigidbody2D->velocity();
    out.vx = v.x;
    out.vy = v.y;
    oneTap_ = flow.playMode() != KSPlayMode::UpLeftRight;
    out.dir = flow.playJumpDir();
    // With no direction set, aim at the middle: x = 0.8 gives -1, and x = 0 gives 1.
    if (out.dir == 0) out.dir = out.x > 0 ? -1.0f : 1.0f;

    now_ = hl::Time::time();
    stepDt_ = hl::Time::fixedDeltaTime();
    const float dt = hl::Time::deltaTime();
    // A frame time of 0 would put every coming frame at the same physics step.
    frameDt_ = dt > 0 ? dt : 1.0f / 60;
    gravityY_ = hl::Physics2D::gravity().y;

    out.camY = p.y;
    deadLineOn_ = false;
    if (KSTDCamContainer* cam = KSTDCamContainer::Instance) {
        out.camY = cam->vec3Pos.y;
        // The rig keeps this distance as a negative offset; the model wants it positive. The line
        // already counts from 3 units below the height that shows it, since the camera can pass
        // that height within the planned time.
        deadLineDist_ = -cam->DeadLineDistance;
        deadLineOn_ = cam->deadLine && (cam->deadLine->isShown() || cam->vec3Pos.y > cam->deadLineShowPosY - 3);
    }

    // Side walls, the ground and the wall bumps: solid boxes.
    const float w = KSTDContainer::GoundWidth;
    solidCount_ = 0;
    // Solids beyond MaxSolids are dropped. The first three calls fill the fixed places, which
    // Advance and the sort below rely on, so even an absent ground must take its place.
    auto addSolid = [this](Solid s) {
        if (solidCount_ < MaxSolids) solids_[static_cast<std::size_t>(solidCount_++)] = s;
    };
    // Each side wall is as thick as the shaft is wide, so a body that oversteps its face is still
    // inside it and gets pushed back.
    addSolid({-1.5f * w, -0.5f * w, -1e6f, 1e6f, true});
    addSolid({0.5f * w, 1.5f * w, -1e6f, 1e6f, true});
    Solid ground{0, 0, 1e6f, 1e6f, false};  // none: a box that nothing reaches
    if (KSTDContainer* root = KSTDContainer::Instance; root && root->groundTrans) {
        const hl::Vector3 gp = root->groundTrans->position();
        const hl::Vector3 gs = root->groundTrans->localScale();
        ground = {gp.x - gs.x / 2, gp.x + gs.x / 2, gp.y - gs.y / 2, gp.y + gs.y / 2, false};
    }
    addSolid(ground);

    boxCount_ = 0;
    ++poseStamp_;  // a new moment: every kept pose is out of date
    KSTDObstaclePool* pool = KSTDObstaclePool::Instance;
    if (!pool) return true;
    for (KSTDObstacleLine* line : pool->llUsingObsLine) {
        const float lineY = line->GetPosY();
        if (lineY > out.y + LookAboveY || lineY < out.y - LookBelowY) continue;
        if (KSTDObstacleWall* bump = line->obsWall; bump && bump->gameObject().activeSelf()) {
            for (hl::GameObject* cube : bump->arrCubeObj) {
                if (!cube->activeSelf()) continue;
                const hl::Vector3 cp = cube->transform().position();
                const hl::Vector3 cs = cube->transform().localScale();
                const float cx = bump->moveToX + cube->transform().localPosition().x;  // where its slide ends
                addSolid({cx - cs.x / 2, cx + cs.x / 2, cp.y - cs.y / 2, cp.y + cs.y / 2, true});
            }
        }
        const float angleC = line->centerTrans ? line->centerTrans->localEulerAngles().z : 0.0f;
        for (KSTDObstacle* obs : line->llObstacle) {
            if (!obs->IsShown() || boxCount_ >= MaxBoxes) continue;
            // The slot still holds a box from an earlier call, so whatever PoseAt and Advance read
            // must be written anew.
            Box& b = boxes_[static_cast<std::size_t>(boxCount_++)];
            const hl::Vector3 lp = obs->transform().localPosition();
            b.lineY = lineY;
            b.cosC = std::cos(Rad(angleC));
            b.sinC = std::sin(Rad(angleC));
            b.lx = lp.x;
            b.ly = lp.y;
            b.angle = angleC + obs->transform().localEulerAngles().z;
            b.hx = std::abs(obs->vec3Scale.x) / 2;
            b.hy = std::abs(obs->vec3Scale.y) / 2;
            // This points into the live obstacle, so the model holds only while that obstacle
            // exists.
            b.motion = obs->motion.kind == KSTDObstacleMotion::Kind::None ? nullptr : &obs->motion;
            float lx0 = b.lx, lx1 = b.lx, ly0 = b.ly, ly1 = b.ly;
            float extent = 0;
            const bool turning = b.motion && b.motion->kind == KSTDObstacleMotion::Kind::RotateZ;
            if (b.motion && !turning) {
                float& lo = b.motion->kind == KSTDObstacleMotion::Kind::MoveLocalY ? ly0 : lx0;
                float& hi = b.motion->kind == KSTDObstacleMotion::Kind::MoveLocalY ? ly1 : lx1;
                // A motion may run downward or to the left, so from 2 to -1 gives the range -1 to
                // 2.
                lo = std::min(b.motion->from, b.motion->to);
                hi = std::max(b.motion->from, b.motion->to);
            }
            if (turning) {
                b.angle = angleC;  // the turn is added per pose
                // At any angle a turning box reaches no farther than its half diagonal: half sizes
                // 1 and 0.5 give about 1.12.
                extent = std::sqrt(b.hx * b.hx + b.hy * b.hy);
            } else {
                b.cosA = std::cos(Rad(b.angle));
                b.sinA = std::sin(Rad(b.angle));
                // Half the height of a box at a fixed turn: hy at 0 degrees, hx at 90.
                extent = std::abs(b.sinA) * b.hx + std::abs(b.cosA) * b.hy;
            }
            // World height is linear in the local place, so its extremes lie at the ends of the
            // travel, provided the motion stays between from and to. A negative sine or cosine
            // swaps which end is lower, hence the min and max of both products.
            const float c0 = b.sinC * lx0, c1 = b.sinC * lx1, d0 = b.cosC * ly0, d1 = b.cosC * ly1;
            b.yLo = lineY + std::min(c0, c1) + std::min(d0, d1) - extent;
            b.yHi = lineY + std::max(c0, c1) + std::max(d0, d1) + extent;
            if (!b.motion) b.still = PoseAt(b, now_);
        }
    }
    // Advance ends its scans early by this order: bumps by bottom edge, boxes by lowest reach. The
    // fixed solids keep their places in front, outside the sort.
    std::sort(solids_.begin() + FixedSolids, solids_.begin() + std::max(solidCount_, FixedSolids),
              [](const Solid& a, const Solid& c) { return a.y0 < c.y0; });
    std::sort(boxes_.begin(), boxes_.begin() + boxCount_, [](const Box& a, const Box& c) { return a.yLo < c.yLo; });
    return true;
}

KSTDAutoplayer::Pose KSTDAutoplayer::PoseAt(const Box& b, float time) {
    float lx = b.lx, ly = b.ly, cosA = b.cosA, sinA = b.sinA;
    if (b.motion) {
        // A move replaces the local coordinate outright, while a turn is added to the tilt kept in
        // b.angle.
        const float v = b.motion->ValueAt(time);
        switch (b.motion->kind) {
            case KSTDObstacleMotion::Kind::MoveLocalY: ly = v; break;
            case KSTDObstacleMotion::Kind::RotateZ:
                cosA = std::cos(Rad(b.angle + v));
                sinA = std::sin(Rad(b.angle + v));
                break;
            default: lx = v; break;
        }
    }
    // The local place is turned by the line's tilt and then raised to the line's height. With a
    // tilt of 90 degrees, local (2, 0) ends up at x = 0, 2 above the line.
    return {b.cosC * lx - b.sinC * ly, b.lineY + b.sinC * lx + b.cosC * ly, cosA, sinA};
}

// The offset is brought into the box's own axes, where only the overhang past each half size
// counts. For an unturned box with half sizes 0.5, a centre 0.9 to its right gives 0.4 - 0.35 =
// 0.05, less than HitMargin and so a hit.
float KSTDAutoplayer::Clearance(const Box& b, const Pose& p, float x, float y) {
    const float dx = x - p.cx;
    const float dy = y - p.cy;
    const float ax = std::abs(p.cosA * dx + p.sinA * dy) - b.hx;
    const float ay = std::abs(-p.sinA * dx + p.cosA * dy) - b.hy;
    // With the centre inside, the larger of the two negative overhangs is the depth to the nearest
    // face, so the result is -0.35 or lower.
    if (ax <= 0 && ay <= 0) return std::max(ax, ay) - Radius;
    const float qx = std::max(ax, 0.0f), qy = std::max(ay, 0.0f);
    return std::sqrt(qx * qx + qy * qy) - Radius;
}

void KSTDAutoplayer::Resolve(Body& b, const Solid& s) {
    const float r = Radius + SkinRadius;
    const float px = std::clamp(b.x, s.x0, s.x1), py = std::clamp(b.y, s.y0, s.y1);
    float nx = b.x - px, ny = b.y - py;
    const float d2 = nx * nx + ny * ny;
    // The caller tests only the square around the circle, so near a corner the circle itself may
    // still be clear.
    if (d2 >= r * r) return;
    float push = 0;
    if (d2 > 1e-10f) {
        const float d = std::sqrt(d2);
        nx /= d;
        ny /= d;
        push = r - d;
    } else {  // centre inside: out through the nearest face
        const float l = b.x - s.x0, rr = s.x1 - b.x, dn = b.y - s.y0, up = s.y1 - b.y;
        const float m = std::min({l, rr, dn, up});
        nx = m == l ? -1.0f : m == rr ? 1.0f : 0.0f;
        ny = nx != 0 ? 0.0f : (m == dn ? -1.0f : 1.0f);
        // Out to the face and then a full radius more: a centre 0.1 deep moves 0.1 + 0.36 = 0.46.
        push = m + r;
    }
    b.x += nx * push;
    b.y += ny * push;
    const float vn = b.vx * nx + b.vy * ny;
    if (vn < 0) {
        // Meeting a face at speed 5 leaves it at 1; at speed 1 or less the body just stops against
        // it, so it can rest without hopping. The speed along the face is kept.
        const float after = vn < -BounceThreshold ? -Restitution * vn : 0.0f;
        b.vx += (after - vn) * nx;
        b.vy += (after - vn) * ny;
    }
    // The side of the shaft decides, not the normal, so landing on top of a bump also turns the
    // next one-tap jump toward the middle.
    if (s.wall) b.dir = b.x < 0 ? 1.0f : -1.0f;
}

// k must lie in 0 to PoseSteps - 1, which StepAhead sees to. Step 2 of box 5 is kept at 2 * 64 + 5
// = 133. The tables keep their size after construction, so the returned reference stays good.
const KSTDAutoplayer::Pose& KSTDAutoplayer::PoseAhead(int box, int k) const {
    const Box& o = boxes_[static_cast<std::size_t>(box)];
    if (!o.motion) return o.still;
    const std::size_t at = static_cast<std::size_t>(k) * MaxBoxes + static_cast<std::size_t>(box);
    if (poseStamps_[at] != poseStamp_) {
        poses_[at] = PoseAt(o, StepTime(k));
        poseStamps_[at] = poseStamp_;
    }
    return poses_[at];
}

bool KSTDAutoplayer::Step(Body& b, float time, float& clearance) const {
    return Advance(b, clearance, [&](int i) { return PoseAt(boxes_[static_cast<std::size_t>(i)], time); });
}

bool KSTDAutoplayer::StepAhead(Body& b, int k, float& clearance) const {
    // Steps outside the table get fresh poses, so a longer horizon costs time but gives the same
    // answer.
    if (k < 0 || k >= PoseSteps) return Step(b, StepTime(k), clearance);
    return Advance(b, clearance, [&](int i) -> const Pose& { return PoseAhead(i, k); });
}

// Speed changes before place, so a step's gravity already acts on its own move. A kinematic body
// neither moves nor hits anything, yet the camera and the dead line still count for it. A hit
// returns before the camera moves.
template <typename PoseOf>
bool KSTDAutoplayer::Advance(Body& b, float& clearance, PoseOf&& poseOf) const {
    if (!b.kinematic) {
        b.vy += gravityY_ * stepDt_;
        b.x += b.vx * stepDt_;
        b.y += b.vy * stepDt_;
        const float r = Radius + SkinRadius;
        // The side walls and the ground come first; the bumps after them in order of height.
        for (int i = 0; i < solidCount_; ++i) {
            const Solid& s = solids_[static_cast<std::size_t>(i)];
            // Only the sorted bumps may end the scan: an absent ground has its bottom near 1e6 and
            // would otherwise hide them.
            if (i >= FixedSolids && b.y + r <= s.y0) break;
            if (b.x + r > s.x0 && b.x - r < s.x1 && b.y + r > s.y0 && b.y - r < s.y1) Resolve(b, s);
        }
        // Boxes are in order of their lowest reach, so the scan stops at the first one wholly above.
        for (int i = 0; i < boxCount_; ++i) {
            const Box& o = boxes_[static_cast<std::size_t>(i)];
            // The planner's clearances start at ClearCap, so boxes farther off than that can't
            // lower them and are skipped without loss.
            if (b.y + Radius + ClearCap < o.yLo) break;
            // The order is by lowest reach, so a taller box may still follow one that ends below
            // the body.
            if (b.y - Radius - ClearCap > o.yHi) continue;
            const float c = Clearance(o, poseOf(i), b.x, b.y);
            clearance = std::min(clearance, c);
            if (c < HitMargin) return false;
        }
    }
    // The rig: it closes on a character above it, and creeps up one unit a second otherwise.
    const float d = b.y - b.camY;
    if (d >= 0) {
        // The distance is 0.35 of the view height; this turns it into the 0.25 at which the rig
        // follows fastest. With 7 that is 5, so a body 2.5 above gives slow = 0.5, and a step of
        // 0.02 closes 2.5 * 0.02 / 0.5 = 0.1. Near zero the rig catches up at once, which also
        // avoids a division by zero.
        const float slow = 1.0f - std::min(d / (deadLineDist_ * 0.25f / 0.35f), 1.0f);
        b.camY += slow <= stepDt_ ? d : d * stepDt_ / slow;
    } else {
        b.camY += stepDt_;
    }
    // The margin ends a modelled run early: with a distance of 7, already at 6.4 below the camera.
    return !deadLineOn_ || b.y - b.camY > -deadLineDist_ + DeadLineMargin;
}

float KSTDAutoplayer::Finish(Body b, int k, int lastTap, float clearHard, float clearSoft, float y0,
                             float tapBelowVy) const {
    // Up to hardEnd a death costs 1000, after it only 200, as a new plan will come before then.
    // Adding the step ranks later deaths higher: step 30 in the planned part gives -970, step 60
    // in the continuation -140.
    const int hardEnd = lastTap + HardAfterLastTap;
    const int end = std::max(HorizonSteps, hardEnd);
    while (k < end) {
        if (k >= hardEnd && k - lastTap >= PolicyTapGap && b.vy < tapBelowVy) {
            // In left-right play the continuation always jumps toward the middle, without trying
            // both ways.
            Jump(b, oneTap_ ? 0.0f : (b.x > 0 ? -1.0f : 1.0f));
            lastTap = k;
        }
        ++k;
        if (!StepAhead(b, k, k <= hardEnd ? clearHard : clearSoft))
            return (k <= hardEnd ? -1000.0f : -200.0f) + static_cast<float>(k);
    }
    // A planned clearance of 0.5, a climb of 4 and a later clearance of 1.2 score 2 + 1 + 1 = 4.
    return HardScore(clearHard, b.y - y0) + std::min(clearSoft, 1.0f);
}

float KSTDAutoplayer::FinishBoth(Body b, int k, int lastTap, float clearHard, float y0) const {
    static_assert(HoverTapBelowVy < ClimbTapBelowVy, "the climbing continuation taps first");
    float clearSoft = ClearCap;
    const int hardEnd = lastTap + HardAfterLastTap;
    const int end = std::max(HorizonSteps, hardEnd);
    // Both continuations step alike until the climbing one would tap; from there each goes its way.
    while (k < end) {
        // Finish takes the body by value, so both runs start from this same state, and the
        // climbing one taps on its first turn.
        if (k >= hardEnd && k - lastTap >= PolicyTapGap && b.vy < ClimbTapBelowVy)
            return std::max(Finish(b, k, lastTap, clearHard, clearSoft, y0, ClimbTapBelowVy),
                            Finish(b, k, lastTap, clearHard, clearSoft, y0, HoverTapBelowVy));
        ++k;
        if (!StepAhead(b, k, k <= hardEnd ? clearHard : clearSoft))
            return (k <= hardEnd ? -1000.0f : -200.0f) + static_cast<float>(k);
    }
    return HardScore(clearHard, b.y - y0) + std::min(clearSoft, 1.0f);
}

void KSTDAutoplayer::Plan(const Body& now) {
    ++plansMade_;
    const int dirCount = oneTap_ ? 1 : 2;
    // A direction of 0 makes Jump keep the body's own.
    const float dirs[2] = {oneTap_ ? 0.0f : -1.0f, 1.0f};
    Course best;
    // Dying courses are offered too, so the one that lasts longest is followed when none survives.
    best.score = -1e30f;
    auto offer = [&](float score, const Course& c) {
        if (score <= best.score) return;
        best = c;
        best.valid = true;
        best.score = score;
    };

    // First every leaf's planned part: both taps and the rise after the second.
    candidateCount_ = 0;
    // The coasting body is carried on from one first-tap time to the next, and b1 likewise from
    // wait to wait, so shared steps are simulated once. Both lists must therefore be in rising
    // order.
    Body coast = now;
    int coastSteps = 0;
    float coastClear = ClearCap;
    bool coastAlive = true;
    const std::span<const int> firstTaps = oneTap_ ? std::span<const int>(FirstTapFramesOneTap)
                                                   : std::span<const int>(FirstTapFramesLeftRight);
    const std::span<const int> waits = oneTap_ ? std::span<const int>(SecondTapWaitsOneTap)
                                               : std::span<const int>(SecondTapWaitsLeftRight);
    for (const int f1 : firstTaps) {
        // The model lets a tap act after the physics steps of its own frame, hence the extra
        // frame.
        const int s1 = StepsBy(f1 + 1);
        while (coastAlive && coastSteps < s1) coastAlive = StepAhead(coast, ++coastSteps, coastClear);
        // If even the earliest tap comes too late, nothing has been offered: the course stays
        // invalid and no key is pressed.
        if (!coastAlive) break;  // waiting longer only falls further
        for (int di = 0; di < dirCount; ++di) {
            Body b1 = coast;
            Jump(b1, dirs[di]);
            int k1 = s1;
            float clear1 = coastClear;
            bool alive1 = true;
            for (const int wait : waits) {
                const int s2 = StepsBy(f1 + wait + 1);
                while (alive1 && k1 < s2) alive1 = StepAhead(b1, ++k1, clear1);
                for (int dj = 0; dj < dirCount; ++dj) {
                    Course c;
                    c.tapFrame[0] = frame_ + f1;
                    c.tapFrame[1] = frame_ + f1 + wait;
                    c.dir[0] = dirs[di];
                    c.dir[1] = dirs[dj];
                    // The pair dies before its second tap. Longer waits would meet the same death,
                    // so the loop over them ends below.
                    if (!alive1) {
                        offer(-1000.0f + static_cast<float>(k1), c);
                        continue;
                    }
                    Body b2 = b1;
                    Jump(b2, dirs[dj]);
                    int k = s2;
                    float clear = clear1;
                    bool alive = true;
                    while (alive && k < s2 + HardAfterLastTap) alive = StepAhead(b2, ++k, clear);
                    // The left-right grid has 8 * 2 * 4 * 2 = 128 leaves, exactly MaxCandidates,
                    // and the one-tap grid 66. A larger grid needs a larger limit, or surviving
                    // leaves are scored as deaths.
                    if (!alive || candidateCount_ >= MaxCandidates) {
                        offer(-1000.0f + static_cast<float>(k), c);
                        continue;
                    }
                    Candidate& cand = candidates_[static_cast<std::size_t>(candidateCount_++)];
                    cand = {b2, k, s2, clear, HardScore(clear, b2.y - now.y), c};
                }
                if (!alive1) break;
            }
        }
    }
    // Then the continuation, only for the most promising ones.
    const int keep = std::min(candidateCount_, ContinuedCandidates);
    std::partial_sort(candidates_.begin(), candidates_.begin() + keep, candidates_.begin() + candidateCount_,
                      [](const Candidate& a, const Candidate& c) { return a.hardScore > c.hardScore; });
    for (int i = 0; i < keep; ++i) {
        const Candidate& cand = candidates_[static_cast<std::size_t>(i)];
        // A continuation that dies still outranks a course that dies within its planned part.
        offer(FinishBoth(cand.body, cand.k, cand.lastTap, cand.clear, now.y), cand.course);
    }
    course_ = best;
    replanAt_ = frame_ + ReplanFrames;
}

// Runs the remaining taps through the same model as Plan, so the result can be compared with the
// stored score, though climb is now measured from the present height.
float KSTDAutoplayer::Replay(const Body& now) const {
    Body b = now;
    int k = 0;
    float clear = ClearCap;
    for (int i = 0; i < 2; ++i) {
        const auto f = static_cast<int>(course_.tapFrame[i] - frame_);
        if (f < 0) continue;
        // The cap keeps the index inside stepsBy_.
        const int s = StepsBy(std::min(f + 1, MaxFrames));
        while (k < s)
            if (!StepAhead(b, ++k, clear)) return -1000.0f + static_cast<float>(k);
        Jump(b, course_.dir[i]);
    }
    return FinishBoth(b, k, k, clear, now.y);
}

void KSTDAutoplayer::TrackSteps(const Body& now) {
    const float step = stepDt_, dt = frameDt_;
    float lo = accLo_ + dt, hi = accHi_ + dt;
    if (tracking_ && !now.kinematic) {
        // Only a step moves a free body, so whether it moved tells whether the last frame had a step.
        const bool moved = now.x != lastX_ || now.y != lastY_;
        const float n = moved ? std::max(1.0f, std::floor((lo + hi) / 2 / step)) : 0.0f;
        const float nlo = std::max(lo, n * step), nhi = std::min(hi, (n + 1) * step);
        if (nlo < nhi) {
            lo = nlo;
            hi = nhi;
        } else {  // the clock moved under us (a new step length): start again from this sighting
            lo = moved ? n * step : std::max(lo, dt);
            hi = moved ? n * step + std::min(dt, step) : step;
        }
        lo -= n * step;
        hi -= n * step;
    } else {
        // A kinematic body or a first sighting tells nothing about steps, so the range is only
        // carried on by the frame time, and reset to a whole step when it comes out empty.
        const float n = std::floor((lo + hi) / 2 / step);
        lo = std::max(lo - n * step, 0.0f);
        hi = std::min(hi - n * step, step);
        if (lo >= hi) {
            lo = 0;
            hi = step;
        }
    }
    accLo_ = lo;
    accHi_ = hi;
    // The next call may compare places only if this one saw a free body.
    tracking_ = !now.kinematic;
    lastX_ = now.x;
    lastY_ = now.y;
    // The middle of the range serves as the estimate: with 0.01, frames of 1/60 s and steps of
    // 0.02 s, entry 5 is floor(0.0933 / 0.02) = 4.
    const float mid = (lo + hi) / 2;
    for (int j = 0; j <= MaxFrames; ++j)
        stepsBy_[static_cast<std::size_t>(j)] = static_cast<int>(std::floor((mid + static_cast<float>(j) * dt) / step));
}

void KSTDAutoplayer::Press(hl::KeyCode key) {
    hl::InputEvent down;
    down.type = hl::InputEventType::KeyDown;
    down.key = key;
    hl::Input::Queue(down);
    HL_TRACE("autoplay_key", {{"key", key == hl::KeyCode::Left ? "left" : "right"}, {"phase", "down"}});
    held_ = key;
    ++taps_;
}

void KSTDAutoplayer::BeforeFrame() {
    // The release comes before the test for play, so a key pressed in the last frame of a run
    // doesn't stay down.
    if (held_ != hl::KeyCode::None) {
        hl::InputEvent up;
        up.type = hl::InputEventType::KeyUp;
        up.key = held_;
        hl::Input::Queue(up);
        HL_TRACE("autoplay_key", {{"key", held_ == hl::KeyCode::Left ? "left" : "right"}, {"phase", "up"}});
        held_ = hl::KeyCode::None;
    }
    // Courses store their taps in this count of calls, so a skipped call would delay them.
    ++frame_;
    Body now;
    if (!Observe(now)) {
        tracking_ = false;
        course_.valid = false;
        return;
    }
    TrackSteps(now);
    // A new line, a tap made or the plan's time up: think again; otherwise check the plan still holds.
    KSTDObstaclePool* pool = KSTDObstaclePool::Instance;
    // The address is only compared, not followed, so it may outlast its line.
    const void* newest = pool && !pool->llUsingObsLine.empty() ? pool->llUsingObsLine.back() : nullptr;
    const std::size_t lines = pool ? pool->llUsingObsLine.size() : 0;
    // Once the first tap is made it lies in the past and forces a new plan. A course's second tap
    // thus only shapes the choice and is not pressed from that course.
    bool replan = !course_.valid || frame_ >= replanAt_ || course_.tapFrame[0] < frame_ || newest != newestLine_ ||
                  lines != lineCount_;
    newestLine_ = newest;
    lineCount_ = lines;
    if (!replan) {
        // The horizon slides a frame each time, so small changes are expected; a new danger is not.
        const float score = Replay(now);
        // A continuation that dies at step 80 scores -120, so -100 parts dying plans from living
        // ones. Otherwise the drop must pass 1.5: from 4 to 2.4 plans again, to 2.6 does not.
        replan = (score < -100.0f) != (course_.score < -100.0f) || score < course_.score - 1.5f;
    }
    if (replan) Plan(now);
    if (!course_.valid || course_.tapFrame[0] != frame_) return;
    const float dir = oneTap_ ? now.dir : course_.dir[0];
    // One-tap play sends Right whichever way the jump will go.
    Press(oneTap_ ? hl::KeyCode::Right : (dir > 0 ? hl::KeyCode::Right : hl::KeyCode::Left));
}

}  // namespace game
