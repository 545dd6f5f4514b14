// The verifier's pace: how many records one worker judges per second (decode, checks, and the replay in
// its sandboxed child process, `hoplark --headless --replay`), for a run of `minutes` of play, against
// the same replay in this process (what the sandbox costs).
// The run: the built-in player climbs for `minutes`, then lets go; the record ends at that death.
//
// Run: bench_verify [minutes] [records] [hoplark binary] [record file]   (default 3, 10, the build tree's own
// and none; the record file keeps the record, for `hoplark --replay` on its own)
// Release, on the 15-core development machine (shared, load 8-16): a 3-minute record takes about 0.046 s in
// the sandbox (21-22 records per second per worker), of which the child's exec and library loading are
// about 7 ms and its boot of the play world 3.5 ms; 474 M instructions in the child (callgrind).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "../tests/world/game_like_world.h"
#include "replay/run_player.h"
#include "replay/run_recorder.h"
#include "verify/verify_worker.h"

namespace {
using worldtest::GameLikeWorld;
using worldtest::InLife;
using game::KSGameState;
using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return worldtest::SecondsSince(since); }
}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 3.0;
    const int records = argc > 2 ? std::atoi(argv[2]) : 10;
    const std::string program = argc > 3 && argv[3][0] ? argv[3] : HOPLARK_GAME_BINARY;
    const std::string keep = argc > 4 ? argv[4] : "";
    hl::Resources::SetRoot(HOPLARK_RESOURCE_DIR);
    replay::RunRecord record;
    {
        GameLikeWorld w;
        replay::RunRecorder recorder;
        recorder.onDeath = [&record](const replay::RunRecord& r) {
            if (record.deaths == 0) record = r;
        };
        recorder.Attach();
        w.flow.StartHomeBeginState();
        for (int i = 0; i < 30; ++i) w.Frame();
        w.flow.StartHomeEndState();
        for (int i = 0; i < 21; ++i) w.Frame();
        game::KSTDAutoplayer player;
        for (int i = 0; i < minutes * 3600 && InLife(w.state()); ++i) w.Frame(&player);
        for (int i = 0; i < 3600 && InLife(w.state()); ++i) w.Frame();
        recorder.Detach();
    }
    if (record.deaths == 0) {
        std::printf("no death was recorded\n");
        return 1;
    }
    record.player = "bench";  // as the game names the run it files
    record.run = "run";
    const auto encoded = replay::EncodeRunRecord(record);
    const verify::Report report{"skylet.score", "bench", "run", "1-0", replay::BuildIdentity(), record.score,
                                std::string(encoded.begin(), encoded.end())};
    std::printf("record: %.2f min of play, score %lld, %zu bytes\n", record.PlaySeconds() / 60,
                static_cast<long long>(record.score), encoded.size());
    if (!keep.empty()) {
        std::string reason;
        if (!replay::WriteRunRecordFile(keep, record, reason)) std::printf("cannot keep the record: %s\n", reason.c_str());
    }

    // The server saw the run begin exactly as long ago as it was played.
    const std::int64_t reportMs = 1'766'500'000'000;
    const std::int64_t startMs = reportMs - static_cast<std::int64_t>(record.PlaySeconds() * 1000);
    verify::ReplaySandbox sandbox(program, HOPLARK_RESOURCE_DIR);
    int accepted = 0;
    auto start = Clock::now();
    for (int i = 0; i < records; ++i) {
        const verify::Verdict v = verify::Judge(report, startMs, reportMs, sandbox);
        if (!v.accepted() && i == 0) std::printf("rejected: %s\n", v.reason.c_str());
        accepted += v.accepted();
    }
    const double sandboxed = Seconds(start);
    std::printf("sandboxed (child process): %d of %d accepted in %.2f s: %.2f records per second per worker, %.3f s each "
                "(%.0f times the record's game time)\n",
                accepted, records, sandboxed, records / sandboxed, sandboxed / records,
                record.PlaySeconds() * records / sandboxed);

    start = Clock::now();
    int matched = 0;
    for (int i = 0; i < records; ++i) {
        hl::Engine engine;
        replay::RunPlayer player(record);
        std::string reason;
        if (!player.Start(reason)) return 1;
        const replay::ReplayResult r = player.PlayToEnd();
        if (!r.Matches(record) && i == 0) std::printf("in this process it went another way: %s\n", r.divergence.c_str());
        matched += r.Matches(record);
    }
    const double inProcess = Seconds(start);
    std::printf("the same replay in this process: %d of %d as the run gave, %.3f s each; the child costs %.3f s more per record\n",
                matched, records, inProcess / records, (sandboxed - inProcess) / records);
    return accepted == records ? 0 : 1;
}
