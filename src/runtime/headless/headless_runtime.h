#pragma once
// The deterministic runtime: no window, no GL, a fixed frame clock, as fast as the CPU allows.
#include <functional>
#include <string>

#include "platform/engine.h"
#include "runtime/headless/script.h"
#include "runtime/options.h"

namespace hl {

struct RuntimeHooks {
    std::function<void(const RunOptions&)> boot;  // builds the game in the fresh engine
    // Renders the current scene to a PNG; false when no renderer is available.
    std::function<bool(const std::string& file, int width, int height)> screenshot;
    // Runs once per frame before the engine's frame (the autoplayer, for instance).
    std::function<void()> beforeFrame;
    // Replaces each frame's time step (given the runtime's own); a replay plays its recorded steps.
    std::function<double(double)> frameStep;
    // Runs once per frame after the engine's frame.
    std::function<void()> afterFrame;
};

// Plays the parsed input script; returns the process exit code.
int RunHeadless(const RunOptions& options, std::vector<ScriptAction> script, const RuntimeHooks& hooks);

}  // namespace hl
