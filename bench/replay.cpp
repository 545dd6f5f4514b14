// Run records: their size per minute of play, how many records a core verifies per second (a replay run to
// the end and checked against the run's score and deaths), and the recorder's heap allocations per frame.
// The run: the built-in player climbs for `minutes`, then lets go; the result screen goes home.
//
// Run: bench_replay [minutes] [verifications]   (default 3 and 20)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "../tests/world/world_fixture.h"
#include "replay/run_player.h"
#include "replay/run_recorder.h"
#include "support/alloc_counter.h"

namespace {
using game::KSGameState;
using Clock = std::chrono::steady_clock;

bool InLife(KSGameState s) { return s == KSGameState::PlayBegin || s == KSGameState::Play; }
}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 3.0;
    const int verifications = argc > 2 ? std::atoi(argv[2]) : 20;
    replay::RunRecord record;
    long long playAllocations = 0, playFrames = 0;
    {
        worldtest::World w(game::KSPlayMode::UpOneTap, 1, 3);
        replay::RunRecorder recorder;
        recorder.onRunFinished = [&record](const replay::RunRecord& r) { record = r; };
        recorder.Attach();
        game::KSTDAutoplayer player;
        w.StartRun();
        const int frames = static_cast<int>(minutes * 3600);
        for (int i = 0; i < frames && InLife(w.state()); ++i) {
            const long long before = bench::Allocations();
            w.Frames(1, &player);
            if (i >= 3600) {  // after the first minute, as the world's own benchmark counts
                playAllocations += bench::Allocations() - before;
                ++playFrames;
            }
        }
        for (int i = 0; i < 3600 && InLife(w.state()); ++i) w.Frames(1);
        for (int i = 0; i < 600 && w.state() != KSGameState::Result; ++i) w.Frames(1);
        w.flow.GoHome();
        w.Seconds(1);
        recorder.Detach();
    }
    if (record.frames.empty()) {
        std::printf("no run was recorded\n");
        return 1;
    }
    const auto bytes = replay::EncodeRunRecord(record);
    const double played = record.PlaySeconds() / 60.0;
    std::printf("record: %zu frames, %.2f min of play, score %lld, %zu bytes (%.0f bytes per minute)\n",
                record.frames.size(), played, static_cast<long long>(record.score), bytes.size(),
                bytes.size() / played);
    std::printf("world frames with the recorder, after the first minute: %.3f allocations per frame (%lld frames)\n",
                playFrames ? static_cast<double>(playAllocations) / playFrames : 0.0, playFrames);

    int matched = 0;
    const auto start = Clock::now();
    for (int i = 0; i < verifications; ++i) {
        std::string reason;
        const auto decoded = replay::DecodeRunRecord({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, reason);
        if (!decoded) {
            std::printf("the record does not decode: %s\n", reason.c_str());
            return 1;
        }
        hl::Engine engine;
        replay::RunPlayer player(*decoded);
        if (!player.Start(reason)) {
            std::printf("cannot replay: %s\n", reason.c_str());
            return 1;
        }
        matched += player.PlayToEnd().Matches(*decoded);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("verified %d of %d records in %.2f s: %.2f records per second, %.3f s per record of %.2f min\n", matched,
                verifications, seconds, verifications / seconds, seconds / verifications, played);
    return matched == verifications ? 0 : 1;
}
