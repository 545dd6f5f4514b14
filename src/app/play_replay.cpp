/*
 * Feeds a recorded run through the normal runtime and compares the outcome with the record. A
 * RunPlayer is tied to the frame loop by hooks: it starts at boot, opens each frame in frameStep
 * and closes it in afterFrame. The result is read from it only after the runtime has returned.
 */
#include "app/play_replay.h"

#include <cstdio>

#include "app/desktop_loader.h"
#include "platform/engine.h"
#include "replay/run_player.h"
#include "replay/run_record.h"
#include "runtime/headless/headless_runtime.h"

namespace hl {

int PlayReplay(const RunOptions& given) {
    std::string reason;
    const std::optional<replay::RunRecord> record = replay::ReadRunRecordFile(given.replayFile, reason);
    if (!record) {
        std::fprintf(stderr, "hoplark: cannot replay %s: %s\n", given.replayFile.c_str(), reason.c_str());
        return 2;
    }
    if (!given.traceFile.empty() && !Trace::Open(given.traceFile)) {
        std::fprintf(stderr, "hoplark: cannot write the trace file %s\n", given.traceFile.c_str());
        return 2;
    }
    if (!given.resourceDir.empty()) Resources::SetRoot(given.resourceDir);
    // Another build only earns a warning, because the comparison at the end shows whether the run
    // really went another way.
    if (record->build != replay::BuildIdentity())
        LogWarning("The record {} was played on {} (this is {}); it may go another way.", given.replayFile,
                   record->build, replay::BuildIdentity());
    // A copy, since the frame limit may be filled in. A record of 600 frames gets a limit of 601.
    RunOptions options = given;
    // The record's own length, unless the command line asks for less.
    if (!options.frames && !options.seconds) options.frames = static_cast<std::int64_t>(record->frames.size()) + 1;

    replay::RunPlayer player(*record);
    RuntimeHooks hooks;
    hooks.boot = [&player](const RunOptions&) {
        std::string why;
        if (!player.Start(why)) Application::FailToStart("cannot replay: " + why);
    };
    hooks.screenshot = [](const std::string& file, int w, int h) { return desktop::RenderSceneToPng(file, w, h); };
    // The value offered by the runtime is ignored; the player's own takes its place.
    hooks.frameStep = [&player](double) { return player.BeginFrame(); };
    hooks.afterFrame = [&player] {
        player.EndFrame();
        // Escape can quit early, which leaves done() false for the report below.
        if (player.done() || Input::GetKeyDown(KeyCode::Escape)) Application::Quit();
    };
    // Headless and with no screenshot asked for, a replay is only its score: effects that only draw rest.
    Application::SetNothingDrawn(options.headless && options.screenshots.empty());
    const int code = options.headless ? RunHeadless(options, {}, hooks) : desktop::Run(options, {}, hooks);
    // The setting outlives the run, so it is put back before any return.
    Application::SetNothingDrawn(false);
    if (code != 0) return code;

    const replay::ReplayResult& r = player.result();
    const bool whole = player.done();
    std::printf("hoplark: replay of %s: score %lld, %u deaths in %zu frames", given.replayFile.c_str(),
                static_cast<long long>(r.score), r.deaths, r.frames);
    if (!whole) {
        std::printf(" (stopped before the end of the record)\n");
        return 0;
    }
    // Only a replay that reached its end is compared; a stopped one has already returned 0.
    if (r.Matches(*record)) {
        std::printf(", as the run gave\n");
        return 0;
    }
    std::printf("; the run gave score %lld, %u deaths%s%s\n", static_cast<long long>(record->score), record->deaths,
                r.followed ? "" : "; it went another way: ", r.divergence.c_str());
    return 1;
}

}  // namespace hl
