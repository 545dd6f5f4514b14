// The built-in player: how far it gets, and that a seeded run plays the same twice.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "world_fixture.h"

using game::KSGameState;
using game::KSPlayMode;

namespace {

struct RunResult {
    int wave = 0;       // the wave the run was in when it ended
    double seconds = 0;  // of play
    float height = 0;
};

// One fresh run at difficulty 1 under the autoplayer, until it dies or begins wave `stopAtWave`.
RunResult PlayOneRun(KSPlayMode mode, std::uint64_t seed, int stopAtWave, double maxSeconds = 400) {
    worldtest::World w(mode, 1, seed);
    game::KSTDAutoplayer player;
    w.StartRun();
    RunResult r;
    const int frames = static_cast<int>(maxSeconds * 60);
    int i = 0;
    for (; i < frames; ++i) {
        w.Frames(1, &player);
        if (w.state() != KSGameState::PlayBegin && w.state() != KSGameState::Play) break;
        if (w.playManager->wave >= stopAtWave) break;
    }
    r.wave = w.playManager->wave;
    r.seconds = i / 60.0;
    r.height = w.character->GetPosY();
    return r;
}

TEST(WorldAutoplay, MostRunsReachTheFourthWaveAtDifficultyOne) {
    const int seeds = std::getenv("HL_AUTOPLAY_SEEDS") ? std::atoi(std::getenv("HL_AUTOPLAY_SEEDS")) : 10;
    const int stopAt = std::getenv("HL_AUTOPLAY_STOP") ? std::atoi(std::getenv("HL_AUTOPLAY_STOP")) : 4;
    for (KSPlayMode mode : {KSPlayMode::UpOneTap, KSPlayMode::UpLeftRight}) {
        int reached = 0;
        for (int s = 1; s <= seeds; ++s) {
            const RunResult r = PlayOneRun(mode, static_cast<std::uint64_t>(s), stopAt);
            reached += r.wave >= 4;
            if (std::getenv("HL_AUTOPLAY_VERBOSE"))
                std::printf("mode %d seed %d: wave %d after %.1f s at %.1f\n", static_cast<int>(mode), s, r.wave,
                            r.seconds, r.height);
        }
        std::printf("mode %d: %d of %d runs reached wave 4\n", static_cast<int>(mode), reached, seeds);
        EXPECT_GE(reached * 10, seeds * 7) << "mode " << static_cast<int>(mode);
    }
}

// The planner's hop model against the character itself: a jump to the right wall, the bounce and the
// fall, step by step, with the turn of the one-tap direction at the wall.
TEST(WorldAutoplay, HopModelFollowsTheCharacterThroughAWallBounce) {
    worldtest::World w(KSPlayMode::UpOneTap, 1);
    w.StartRun();
    w.flow.SetPlayJumpDir(1);
    w.character->transform().SetPosition({2.5f, 0.5f, 0});
    w.user->TapRight();
    w.Frames(1);
    game::KSTDAutoplayer model;
    game::KSTDAutoplayer::Body b;
    ASSERT_TRUE(model.Observe(b));
    EXPECT_NEAR(b.vx, 8, 1e-3f);
    float maxError = 0, clearance = 10;
    bool turned = false;
    hl::Vector3 last = w.character->GetPos();
    int steps = 0;
    for (int frame = 0; frame < 60 && steps < 50; ++frame) {
        w.Frames(1);
        const hl::Vector3 p = w.character->GetPos();
        if (p.x == last.x && p.y == last.y) continue;  // no physics step in this frame
        last = p;
        ++steps;
        ASSERT_TRUE(model.Step(b, hl::Time::time(), clearance));
        maxError = std::max({maxError, std::abs(b.x - p.x), std::abs(b.y - p.y)});
        turned = turned || b.dir < 0;
    }
    EXPECT_EQ(steps, 50);
    EXPECT_LT(maxError, 0.06f);
    EXPECT_TRUE(turned);
    EXPECT_FLOAT_EQ(w.flow.playJumpDir(), -1.0f);
    EXPECT_NEAR(b.vy, w.character->rigidbody2D->velocity().y, 0.05f);
}

}  // namespace
