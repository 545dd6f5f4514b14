/*
 * Loads the window runtime from a shared library the first time one of the three calls below needs
 * it, then forwards each call through the table of functions the library hands over. The outcome,
 * good or bad, is kept for the whole process. On failure, Run prints the reason and returns 1,
 * RenderSceneToPng logs it and returns false, and RaiseWindow does nothing.
 */
#include "app/desktop_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "app/install_paths.h"
#include "platform/engine.h"

namespace hl::desktop {

namespace {

struct Loaded {
    const DesktopModule* module = nullptr;
    std::string error;  // why it could not be loaded; empty until tried
    bool tried = false;
};

// The installed copy first, as for the resources; the build's own (beside the program) only for a program
// in the build tree.
std::string ModuleFile() {
    const std::string self = ExecutablePath();
    const std::filesystem::path exe(self);
    const std::filesystem::path installed = (exe.parent_path() / HOPLARK_INSTALLED_DESKTOP).lexically_normal();
    std::error_code ec;
    if (std::filesystem::is_regular_file(installed, ec) || !BuildTreeResources(self)) return installed.string();
    return (exe.parent_path() / "hoplark-desktop.so").string();
}

Loaded& Module() {
    static Loaded loaded;
    if (loaded.tried) return loaded;
    // Set before the attempt, so a failed load is not repeated and later calls report the same
    // error.
    loaded.tried = true;
    const std::string file = ModuleFile();
    // RTLD_NOW makes unresolved symbols fail here, with a message, instead of in the middle of
    // play.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.error = "cannot load the window runtime: " + std::string(dlerror());
        return loaded;
    }
    using Entry = const DesktopModule* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, DesktopModuleEntry));
    const DesktopModule* module = entry ? entry() : nullptr;
    // A missing entry function counts as a mismatch too. The version is compared before any
    // function is called, because C++ types such as RunOptions cross this boundary and both sides
    // must agree on their layout.
    if (!module || module->version != DesktopModuleVersion) {
        loaded.error = "the window runtime " + file + " is from another build of the game; reinstall the game";
        return loaded;
    }
    loaded.module = module;  // kept loaded for the rest of the process
    return loaded;
}

}  // namespace

int Run(const RunOptions& options, std::vector<ScriptAction> script, const RuntimeHooks& hooks) {
    const Loaded& loaded = Module();
    if (!loaded.module) {
        std::fprintf(stderr, "hoplark: %s (--headless plays without it)\n", loaded.error.c_str());
        return 1;
    }
    return loaded.module->runDesktop(options, std::move(script), hooks);
}

bool RenderSceneToPng(const std::string& file, int width, int height) {
    const Loaded& loaded = Module();
    if (!loaded.module) {
        LogError("No screenshot {}: {}.", file, loaded.error);
        return false;
    }
    return loaded.module->renderSceneToPng(file, width, height);
}

void RaiseWindow() {
    if (const Loaded& loaded = Module(); loaded.module) loaded.module->raiseWindow();
}

}  // namespace hl::desktop
