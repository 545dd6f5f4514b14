// The play world under the built-in player for ten simulated minutes, headless: frames per second of wall
// time, the cost of a frame (median and 99th percentile), heap allocations per frame after the first
// minute, and peak memory. A death is continued twice, then the run goes home and a new one starts, so
// the minutes cover deaths, continues, fresh runs and late waves.
//
// Run: bench_world [minutes]   (default 10)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

#include "platform/engine.h"
#include "support/alloc_counter.h"
#include "support/play_world.h"
#include "world/ks_background_manager.h"
#include "world/ks_play_manager.h"
#include "world/ks_td_autoplay.h"
#include "world/ks_td_camera.h"
#include "world/ks_td_coin.h"
#include "world/ks_td_container.h"
#include "world/ks_td_obstacle.h"
#include "world/ks_td_wall.h"
#include "world/ks_ui_play_touch_input.h"
#include "world/ks_world_flow.h"

// Set once the first minute is over: a debugger can break on operator new when it is true.
volatile bool g_benchWorldCounting = false;

namespace {

using game::KSGameState;
using Clock = std::chrono::steady_clock;

// RunMode counts 60 * 60 frames to a simulated minute, so this step and that product have to
// change together.
constexpr double FrameSeconds = 1.0 / 60;

// The members are built in order, engine first, and destroyed in reverse, so the engine outlives
// the flow and the player that run on it.
struct World {
    hl::Engine engine;
    game::KSTDLocalFlow flow;
    game::KSTDAutoplayer player;

    World(game::KSPlayMode mode, std::uint64_t seed) {
        benchsupport::BuildPlayWorld(flow, mode, seed);
    }
    // The body runs before the members are destroyed, so the shared flow pointer is cleared while
    // `flow` still exists.
    ~World() { game::KSTDFlow::Set(nullptr); }

    // The player's side of the flow: play from home, continue twice, then go home.
    void Drive() {
        const KSGameState s = flow.currGameState();
        // A change of state restarts the timer, so `in` below is the game time since Drive first
        // saw the current state, not since the run began.
        if (s != since_) {
            since_ = s;
            enteredAt_ = hl::Time::time();
        }
        const float in = hl::Time::time() - enteredAt_;
        if (s == KSGameState::Home && in >= 0.5f) {
            flow.StartHomeEndState();
            // The count relies on the call above leaving Home: a state still Home on the next
            // frame would start and count another run.
            ++runs;
        } else if (s == KSGameState::Result && in >= 0.5f) {
            // Counts 0 and 1 continue, 2 goes home. A death is counted when its Result is left, so
            // one in the last half second of the bench is missed.
            if (flow.continueCount() < 2) flow.Continue();
            else flow.GoHome();
            ++deaths;
        }
        // Drive comes before the engine's frame, so this reads the wave the previous frame left.
        // The maximum is kept because a new run may start lower.
        if (game::KSPlayManager::Instance) bestWave = std::max(bestWave, game::KSPlayManager::Instance->wave);
    }

    int runs = 0;
    int deaths = 0;
    int bestWave = 0;

private:
    KSGameState since_ = KSGameState::None;
    float enteredAt_ = 0;
};

// Takes the samples by value because nth_element reorders them. The index is rounded down: 36000
// samples at 0.99 give 35639, and 1.0 gives the last index, the worst frame. No samples give 0.
double Percentile(std::vector<float> v, double p) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

void RunMode(game::KSPlayMode mode, double minutes) {
    const int frames = static_cast<int>(minutes * 60 * 60);
    // Ten minutes give 36000 frames with 3600 of warm-up; the shortest run, 0.1 minutes, gives 360
    // with 180, so some frames are still left to count.
    const int warmup = std::min(60 * 60, frames / 2);
    std::vector<float> micros;
    micros.reserve(static_cast<std::size_t>(frames));
    long long allocsAfterWarmup = 0, playAllocs = 0;
    int playFrames = 0, allocatingFrames = 0;
    double playerSeconds = 0;

    // Built before the clock starts, so setting up the world is not part of the wall time.
    World w(mode, 1);
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        const long long before = bench::Allocations();
        const auto t0 = Clock::now();
        w.Drive();
        w.player.BeforeFrame();
        const auto tp = Clock::now();
        w.engine.Frame(FrameSeconds);
        const auto t1 = Clock::now();
        playerSeconds += std::chrono::duration<double>(tp - t0).count();
        // Read before the push_back below, so the bench's own bookkeeping stays out of the count;
        // Drive and the player are in it.
        const long long made = bench::Allocations() - before;
        micros.push_back(std::chrono::duration<float, std::micro>(t1 - t0).count());
        // Warm-up frames are left out of the allocation figures only; their times are already in
        // `micros` and count towards the percentiles.
        if (i < warmup) continue;
        g_benchWorldCounting = true;
        allocsAfterWarmup += made;
        allocatingFrames += made > 0;
        // The state is read after the frame, so a frame is classed by the state it ended in.
        const KSGameState s = w.flow.currGameState();
        if (s == KSGameState::PlayBegin || s == KSGameState::Play) {
            ++playFrames;
            playAllocs += made;
        }
    }
    g_benchWorldCounting = false;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const int counted = frames - warmup;
    std::printf("%s, %.0f simulated minutes (%d frames) in %.2f s of wall time\n",
                mode == game::KSPlayMode::UpOneTap ? "one-tap" : "left-right", minutes, frames, wall);
    std::printf("  simulated frames per second   %.0f\n", frames / wall);
    std::printf("  us per frame                  median %.1f, 99th percentile %.1f, worst %.1f\n",
                Percentile(micros, 0.5), Percentile(micros, 0.99), Percentile(micros, 1.0));
    // The world's share is the wall time less the player's, so it also holds the loop's own
    // bookkeeping.
    std::printf("  of which the player           %.1f us per frame on average, the world %.1f\n",
                playerSeconds * 1e6 / frames, (wall - playerSeconds) * 1e6 / frames);
    std::printf("  allocations per frame         %.4f after the first minute (%lld in %d frames, %d frames allocate)\n",
                counted > 0 ? static_cast<double>(allocsAfterWarmup) / counted : 0.0, allocsAfterWarmup, counted,
                allocatingFrames);
    std::printf("  allocations per play frame    %.4f (%lld in %d frames in PlayBegin or Play)\n",
                playFrames > 0 ? static_cast<double>(playAllocs) / playFrames : 0.0, playAllocs, playFrames);
    std::printf("  runs %d, deaths %d, best wave %d, taps %d, plans %d\n", w.runs, w.deaths, w.bestWave,
                w.player.taps(), w.player.plansMade());
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 0.1, which keeps the frame count above
    // zero for the divisions in RunMode.
    const double minutes = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 10.0;
    RunMode(game::KSPlayMode::UpOneTap, minutes);
    RunMode(game::KSPlayMode::UpLeftRight, minutes);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes. It is the peak of the whole process, so it covers both
    // modes together.
    std::printf("peak memory (ru_maxrss)         %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
