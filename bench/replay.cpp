// Run records: their size per minute of play, how many records a core verifies per second (a replay run to
// the end and checked against the run's score and deaths), and the recorder's heap allocations per frame.
// The run: the built-in player climbs for `minutes`, then lets go; the result screen goes home.
//
// Run: bench_replay [minutes] [verifications]   (default 3 and 20)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "../tests/world/game_like_world.h"
#include "replay/run_player.h"
#include "replay/run_recorder.h"
#include "support/alloc_counter.h"
#include "world/ks_td_ghost.h"

namespace {
using worldtest::GameLikeWorld;
using worldtest::InLife;
using game::KSGameState;
using Clock = std::chrono::steady_clock;
}  // namespace

// Records one run, races a ghost against it in a second world, then decodes and replays the
// encoded bytes repeatedly. The exit code is 1 when no run was recorded, when decoding or starting
// fails, or when fewer replays match than were asked for, so a script can use it as a check.
int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 3.0;
    const int verifications = argc > 2 ? std::atoi(argv[2]) : 20;
    replay::RunRecord record;
    long long playAllocations = 0, playFrames = 0;
    {
        GameLikeWorld w;
        replay::RunRecorder recorder;
        // The record is copied out because it is needed long after the recorder and its world are
        // destroyed at the end of this block.
        recorder.onRunFinished = [&record](const replay::RunRecord& r) { record = r; };
        recorder.Attach();
        game::KSTDAutoplayer player;
        w.flow.StartHomeBeginState();
        w.Run(0.5);
        w.flow.StartHomeEndState();
        w.Run(0.35);
        // The world is counted at 60 frames a second, so 3 minutes are 10800 frames. The loop ends
        // sooner if the life does.
        const int frames = static_cast<int>(minutes * 3600);
        for (int i = 0; i < frames && InLife(w.state()); ++i) {
            const long long before = bench::Allocations();
            w.Frame(&player);
            // A run of one minute or less never gets here, so playFrames stays 0 and the report
            // below prints 0 instead of dividing by it.
            if (i >= 3600) {  // after the first minute, as the world's own benchmark counts
                playAllocations += bench::Allocations() - before;
                ++playFrames;
            }
        }
        // With no player passed in, nothing steers the climb and the life can end by itself. This
        // loop and the next are bounded, to 3600 and 600 frames, so a run that never reaches the
        // result screen cannot hang the program.
        for (int i = 0; i < 3600 && InLife(w.state()); ++i) w.Frame();
        for (int i = 0; i < 600 && w.state() != KSGameState::Result; ++i) w.Frame();
        // Detaching waits until the run has gone home and the world has run on for a second, so
        // the recorder is still listening while the run is closed.
        w.flow.GoHome();
        w.Run(1);
        recorder.Detach();
    }
    if (record.frames.empty()) {
        std::printf("no run was recorded\n");
        return 1;
    }
    // The verification loop decodes these same bytes, so it tests the encoding as well as the
    // replay.
    const auto bytes = replay::EncodeRunRecord(record);
    const double played = record.PlaySeconds() / 60.0;
    std::printf("record: %zu frames, %.2f min of play, score %lld, %zu bytes (%.0f bytes per minute)\n",
                record.frames.size(), played, static_cast<long long>(record.score), bytes.size(),
                bytes.size() / played);
    std::printf("world frames with the recorder, after the first minute: %.3f allocations per frame (%lld frames)\n",
                playFrames ? static_cast<double>(playAllocations) / playFrames : 0.0, playFrames);

    // The ghost racing this record in a fresh world: its own per-frame cost and allocations in play.
    {
        // Answers each lookup with the one path, whatever the mode and number asked for, so the
        // ghost races the run just recorded.
        struct OneGhost : replay::GhostLibrary {
            std::shared_ptr<const replay::GhostPath> path;
            std::shared_ptr<const replay::GhostPath> Find(game::KSPlayMode, int) const override { return path; }
        } library;
        library.path = replay::GhostPath::FromRecord(record);
        // The library is published before the world is built, so it can be found from the world's
        // start. The pointer refers to a local object, which is why it is cleared before this
        // block ends.
        replay::GhostLibrary::current = &library;
        GameLikeWorld w;
        game::KSTDAutoplayer player;
        w.flow.StartHomeBeginState();
        w.Run(0.5);
        w.flow.StartHomeEndState();
        w.Run(0.35);
        // The ghost is looked up by its path in the scene, so renaming or moving that object means
        // changing this string too.
        game::KSTDGhost* ghost = hl::Scene::Find("TD/User Container/Ghost")->GetComponent<game::KSTDGhost>();
        long long ghostAllocations = 0, ghostFrames = 0, shownFrames = 0;
        double ghostSeconds = 0;
        for (int i = 0; i < 3600 && InLife(w.state()); ++i) {
            w.Frame(&player);
            // The count and clock are read after the world's frame, so only the extra LateUpdate
            // is charged to the ghost.
            const long long before = bench::Allocations();
            const auto t0 = Clock::now();
            ghost->LateUpdate();  // once more beside the engine's own call: the same work
            ghostSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            ghostAllocations += bench::Allocations() - before;
            ++ghostFrames;
            shownFrames += ghost->shown();
        }
        replay::GhostLibrary::current = nullptr;
        // The total seconds become microseconds per frame: 0.0036 s over 3600 frames prints as
        // 1.000 us.
        std::printf("ghost: %.3f us and %.3f allocations per frame in play (%lld frames, shown in %lld)\n",
                    ghostFrames ? ghostSeconds * 1e6 / ghostFrames : 0.0,
                    ghostFrames ? static_cast<double>(ghostAllocations) / ghostFrames : 0.0, ghostFrames, shownFrames);
    }

    int matched = 0;
    const auto start = Clock::now();
    // Each pass decodes afresh and builds its own engine and player, so no state carries over from
    // the previous replay. That set-up is part of the measured time.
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
        const replay::ReplayResult r = player.PlayToEnd();
        // The reason for a mismatch is printed for the first pass only, to avoid repeating it for
        // the same record. Later mismatches still lower the matched count.
        if (!r.Matches(*decoded) && i == 0)
            std::printf("the replay went another way: score %lld, %u deaths; %s\n", static_cast<long long>(r.score), r.deaths,
                        r.divergence.c_str());
        matched += r.Matches(*decoded);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The two rates are inverses: 20 verifications in 4 s give 5 records per second and 0.2 s per
    // record.
    std::printf("verified %d of %d records in %.2f s: %.2f records per second, %.3f s per record of %.2f min\n", matched,
                verifications, seconds, verifications / seconds, seconds / verifications, played);
    return matched == verifications ? 0 : 1;
}
