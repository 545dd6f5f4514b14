/*
 * Plays the game on a simulated clock, from boot to process exit code. Each pass of the loop
 * checks the limits, feeds the due script actions in, runs one engine frame between the two frame
 * hooks and then takes the screenshots that have come due. Limits, script and screenshots all
 * follow the simulated time in now, which grows by the engine's desired frame time.
 */
#include "runtime/headless/headless_runtime.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/core/platform_state.h"
#include "platform/engine/ui.h"
#include "runtime/headless/script.h"

namespace hl {

int RunHeadless(const RunOptions& options, std::vector<ScriptAction> actions, const RuntimeHooks& hooks) {
    PlatformState& platform = Platform();
    platform.headless = true;
    platform.screenWidth = 1080;
    platform.screenHeight = 1920;
    platform.dpi = 480.0f;

    double limitSeconds = options.seconds.value_or(-1);
    const std::int64_t limitFrames = options.frames.value_or(-1);
    // Scanned before the list is moved into the player below. A scripted quit counts as an end, so
    // the 30-second default is not applied.
    const bool scriptQuits = std::any_of(actions.begin(), actions.end(),
                                         [](const ScriptAction& a) { return a.kind == ScriptAction::Kind::Quit; });
    if (limitSeconds < 0 && limitFrames < 0 && !scriptQuits) {
        limitSeconds = 30;
        LogInfo("No --seconds, --frames or script quit given: running 30 simulated seconds.");
    }

    Engine engine;
    ScriptPlayer script(std::move(actions));
    std::vector<ScreenshotRequest> shots = options.screenshots;
    // nextShot only moves forward, so the requests must be in time order.
    std::sort(shots.begin(), shots.end(), [](auto& a, auto& b) { return a.atSeconds < b.atSeconds; });
    std::size_t nextShot = 0;
    bool warnedNoRenderer = false;

    HL_TRACE("run_start", {{"runtime", "headless"}, {"seed", options.seed ? nlohmann::json(*options.seed) : nlohmann::json(-1)}});
    if (hooks.boot) hooks.boot(options);

    double now = 0;
    std::int64_t frames = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    while (!engine.quitRequested()) {
        // The same frames either way; real time only waits between them (a shared board's pace check).
        if (options.realTime) std::this_thread::sleep_until(wallStart + std::chrono::duration<double>(now));
        if (limitFrames >= 0 && frames >= limitFrames) break;
        // The tolerance absorbs rounding: sixty added steps of 1/60 may land just under 1.0, and a
        // 1-second run would then play a 61st frame.
        if (limitSeconds >= 0 && now >= limitSeconds - 1e-9) break;
        const double dt = engine.DesiredFrameSeconds();
        if (!script.Update(now, engine)) break;
        if (hooks.beforeFrame) hooks.beforeFrame();
        // The hook changes only the step the engine gets; now still advances by dt.
        const double step = hooks.frameStep ? hooks.frameStep(dt) : dt;
        // Only a screenshot draws headless: the canvases build their draw list for that frame alone.
        EventSystem::SetDrawListWanted(nextShot < shots.size() && shots[nextShot].atSeconds <= now + dt + 1e-9);
        engine.Frame(step);
        if (hooks.afterFrame) hooks.afterFrame();
        now += dt;
        ++frames;
        // Several requests can fall due in one frame. Each is tried once, and one timed after the
        // run's end is never reached.
        while (nextShot < shots.size() && shots[nextShot].atSeconds <= now + 1e-9) {
            const auto& shot = shots[nextShot++];
            const bool ok = hooks.screenshot && hooks.screenshot(shot.file, 540, 960);
            if (ok) HL_TRACE("screenshot", {{"file", shot.file}});
            else if (!warnedNoRenderer) {
                LogWarning("No renderer available headless; screenshots are skipped.");
                warnedNoRenderer = true;
            }
        }
    }
    engine.Quit();
    EventSystem::SetDrawListWanted(true);
    HL_TRACE("run_end", {{"frames", frames}, {"seconds", now}});
    Trace::Close();
    if (!engine.startFailure().empty()) {
        std::fprintf(stderr, "hoplark: cannot start: %s\n", engine.startFailure().c_str());
        return Engine::ExitCodeCannotStart;
    }
    return 0;
}

}  // namespace hl
