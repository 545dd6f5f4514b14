#pragma once
// What the window runtime's module offers the program that loads it. The program and the module are
// built together, so the table passes C++ types; the version catches a module left from another build.
#include <string>
#include <vector>

#include "runtime/headless/headless_runtime.h"
#include "runtime/options.h"

namespace hl {

struct DesktopModule {
    int version = 0;
    int (*runDesktop)(const RunOptions&, std::vector<ScriptAction>, const RuntimeHooks&) = nullptr;
    bool (*renderSceneToPng)(const std::string& file, int width, int height) = nullptr;
    void (*raiseWindow)() = nullptr;  // brings the game's window to the front, if it has one
};

inline constexpr int DesktopModuleVersion = 1;
// The module's one exported C symbol: `const DesktopModule* hoplark_desktop_module()`.
inline constexpr const char* DesktopModuleEntry = "hoplark_desktop_module";

}  // namespace hl
