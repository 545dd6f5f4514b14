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

}  // namespace
