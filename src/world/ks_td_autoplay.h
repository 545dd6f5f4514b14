#pragma once
// A built-in player for play: each frame it looks ahead over the next hops with the character's own
// motion rules (jump velocity, gravity, the fixed step, bounces off walls and wall bumps) against the
// obstacles' present and coming poses, and taps when the best plan starts with a tap now. It presses
// the same arrow keys a player uses. Around the runs the host decides how a run starts and ends.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine.h"

namespace game {

struct KSTDObstacleMotion;

class KSTDAutoplayer {
public:
    KSTDAutoplayer();
    // Call once before each frame: queues this frame's key presses.
    void BeforeFrame();
    int taps() const { return taps_; }
    int plansMade() const { return plansMade_; }

    // The hop model, open for tests. A body in the shaft as the planner sees it.
    struct Body {
        float x = 0, y = 0, vx = 0, vy = 0;
        float dir = 1;      // where the next one-tap jump goes
        float camY = 0;     // the camera rig's height, for the dead line
        bool kinematic = false;
    };
    // Reads the world into the model: the character, the camera, walls, bumps and obstacles near by.
    // False when there is no character in play.
    bool Observe(Body& out);
    // One physics step of the model; false when the body touches an obstacle or the dead line.
    // `time` is the scaled time of the step; `clearance` is lowered to the nearest obstacle's distance.
    bool Step(Body& b, float time, float& clearance) const;
    // A jump the way the character does it (dir 0: the one-tap direction).
    static void Jump(Body& b, float dir);

private:
    // Where a box stands at one moment: its centre in the world and the sine and cosine of its turn.
    struct Pose {
        float cx = 0, cy = 0, cosA = 1, sinA = 0;
    };
    struct Box {
        float lineY = 0, cosC = 1, sinC = 0;  // the line's height and its centre's tilt
        float lx = 0, ly = 0, angle = 0;      // local place and turn inside the centre
        float cosA = 1, sinA = 0;             // of the whole turn, when it does not change
        float hx = 0.5f, hy = 0.5f;
        float yLo = 0, yHi = 0;               // lowest and highest reach over every pose
        const KSTDObstacleMotion* motion = nullptr;
        Pose still;                           // the pose of a box that does not move
    };
    struct Solid {
        float x0, x1, y0, y1;
        bool wall;  // wall layer: touching it turns the one-tap direction
    };
    // The plan being followed: taps at frames counted by this player, and what it scored when made.
    struct Course {
        bool valid = false;
        std::int64_t tapFrame[2] = {0, 0};
        float dir[2] = {0, 0};
        float score = 0;
    };
    // A leaf whose planned part survived, waiting for its continuation.
    struct Candidate {
        Body body;
        int k;
        int lastTap;
        float clear;
        float hardScore;
        Course course;
    };
    static constexpr int MaxBoxes = 64;
    static constexpr int MaxCandidates = 128;
    static constexpr int MaxSolids = 16;
    static constexpr int FixedSolids = 3;  // the two side walls and the ground
    static constexpr int MaxFrames = 200;
    static constexpr int PoseSteps = 128;  // coming steps whose obstacle poses are kept (a plan needs ~80)

    static Pose PoseAt(const Box& b, float time);
    static float Clearance(const Box& b, const Pose& p, float x, float y);
    // The box's pose at the k-th coming step, worked out once per frame and shared by every candidate.
    const Pose& PoseAhead(int box, int k) const;
    template <typename PoseOf>
    bool Advance(Body& b, float& clearance, PoseOf&& poseOf) const;
    // Step() at the k-th coming step, with the poses kept for this frame.
    bool StepAhead(Body& b, int k, float& clearance) const;
    static void Resolve(Body& b, const Solid& s);
    void Plan(const Body& now);
    // A leaf of the plan tree from `b` after `k` steps, its last tap at step `lastTap`: the rise after
    // it, then a plain continuation to the horizon that taps once falling faster than `tapBelowVy`.
    float Finish(Body b, int k, int lastTap, float clearHard, float clearSoft, float y0, float tapBelowVy) const;
    // The better of the climbing and the hovering continuation, their common first steps taken once.
    float FinishBoth(Body b, int k, int lastTap, float clearHard, float y0) const;
    // The score of the plan being followed, replayed from now.
    float Replay(const Body& now) const;
    void TrackSteps(const Body& now);
    int StepsBy(int frames) const { return stepsBy_[static_cast<std::size_t>(frames)]; }
    // Scaled time at which the k-th coming step sees the obstacles: they were last moved a frame before.
    float StepTime(int k) const { return now_ + static_cast<float>(k - 1) * stepDt_; }
    void Press(hl::KeyCode key);

    std::array<Box, MaxBoxes> boxes_{};
    // Poses by (coming step, box), valid where their stamp is this frame's; filled as the search asks.
    mutable std::vector<Pose> poses_;
    mutable std::vector<std::uint32_t> poseStamps_;
    std::uint32_t poseStamp_ = 0;
    std::array<Candidate, MaxCandidates> candidates_{};
    int candidateCount_ = 0;
    std::array<Solid, MaxSolids> solids_{};
    int boxCount_ = 0;
    int solidCount_ = 0;
    bool oneTap_ = true;
    bool deadLineOn_ = true;
    float deadLineDist_ = 7;
    float now_ = 0;         // scaled time now
    float stepDt_ = 0.02f;
    float frameDt_ = 1.0f / 60;
    std::array<int, MaxFrames + 1> stepsBy_{};  // physics steps done by the end of each coming frame

    float gravityY_ = -50;
    // The physics step clock, read from the character's moves: the accumulator after the last frame lies
    // in [accLo_, accHi_).
    float accLo_ = 0, accHi_ = 0.02f;
    bool tracking_ = false;
    float lastX_ = 0, lastY_ = 0;
    float lastDt_ = 0;

    hl::KeyCode held_ = hl::KeyCode::None;
    int taps_ = 0;
    int plansMade_ = 0;
    std::int64_t frame_ = 0;
    std::int64_t replanAt_ = 0;
    Course course_;
    const void* newestLine_ = nullptr;
    std::size_t lineCount_ = 0;
};

}  // namespace game
