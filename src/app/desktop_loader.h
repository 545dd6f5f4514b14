#pragma once
// The window runtime, loaded from its module on first use: a headless run that takes no screenshot
// never loads it. The module sits beside an installed program (HOPLARK_INSTALLED_DESKTOP, relative to
// the executable) or, for a program in the build tree, in the program's own folder.
#include <string>
#include <vector>

#include "runtime/desktop/module.h"

namespace hl::desktop {

// Opens the window and plays (see RunDesktop). Exit code 1, after one line on stderr, when the module
// cannot be loaded.
int Run(const RunOptions& options, std::vector<ScriptAction> script, const RuntimeHooks& hooks);
// See RenderSceneToPng; false (with a log line) when the module cannot be loaded.
bool RenderSceneToPng(const std::string& file, int width, int height);
// Brings the game's window to the front; nothing when no window was opened.
void RaiseWindow();

}  // namespace hl::desktop
