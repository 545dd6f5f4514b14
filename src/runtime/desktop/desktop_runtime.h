#pragma once
// The window runtime: SDL2 window, OpenGL 3.3 core renderer, input, frame pacing and screenshots.
#include "runtime/desktop/offscreen.h"
#include "runtime/headless/headless_runtime.h"
#include "runtime/options.h"

namespace hl {

// Opens the window, boots the game through hooks.boot and runs until the window closes, the game quits
// or options.frames / options.seconds is reached, playing the parsed input script. Returns the process exit code.
int RunDesktop(const RunOptions& options, std::vector<ScriptAction> script, const RuntimeHooks& hooks);

}  // namespace hl
