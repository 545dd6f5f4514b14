// hoplark: the game in a window, or headless for tests, tools and CI.
#include <cstdio>
#include <filesystem>

#include "app/command_line.h"
#include "app/install_paths.h"
#include "engine/core/platform_state.h"
#include "game/boot.h"
#include "game/ks_autoplay_driver.h"
#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "platform/localization.h"
#include "runtime/desktop/desktop_runtime.h"
#include "runtime/headless/headless_runtime.h"
#include "runtime/headless/script.h"

namespace {

void ApplyCommonOptions(const hl::RunOptions& o) {
    hl::Resources::SetRoot(o.resourceDir);
    hl::Platform().persistentDataPath = o.dataDir;
    hl::Platform().configPath = o.configDir;
    hl::Platform().cachePath = o.cacheDir;
    if (o.seed) hl::Random::InitState(*o.seed);
    else hl::Random::InitState(static_cast<std::uint64_t>(hl::Clock::Now().ticks));
    if (o.clock) hl::Clock::Set(*hl::DateTime::Parse(*o.clock));
    if (o.language) hl::Platform().systemLanguage = *o.language;
}

}  // namespace

int main(int argc, char** argv) {
    std::string message;
    int exitCode = 0;
    auto options = hl::ParseCommandLine(argc, argv, message, exitCode);
    if (!options) {
        std::fprintf(exitCode == 0 ? stdout : stderr, "%s\n", message.c_str());
        return exitCode;
    }
    const auto resources = hl::FindResourceRoot(options->resourceDir, hl::ExecutablePath(), message);
    if (!resources) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 2;
    }
    options->resourceDir = *resources;
    std::error_code ec;
    std::filesystem::create_directories(options->dataDir, ec);
    if (ec || !std::filesystem::is_directory(options->dataDir)) {
        std::fprintf(stderr, "hoplark: cannot use the data folder %s: %s\n", options->dataDir.c_str(),
                     ec ? ec.message().c_str() : "not a folder");
        return 2;
    }
    if (!options->traceFile.empty() && !hl::Trace::Open(options->traceFile)) {
        std::fprintf(stderr, "hoplark: cannot write the trace file %s\n", options->traceFile.c_str());
        return 2;
    }
    ApplyCommonOptions(*options);

    // Script "click" lines find their targets on the UI canvas.
    hl::ScriptPlayer::SetClickResolver([](const std::string& path) { return hl::UiScreenCentreOf(path); });

    game::KSAutoplayDriver autoplay;
    hl::RuntimeHooks hooks;
    hooks.boot = [](const hl::RunOptions& o) {
        game::Boot(o);
        // --lang wins over the language stored by an earlier launch.
        if (o.language && !hl::Localization::SetCurrentLanguage(*o.language))
            hl::LogWarning("Unknown language \"{}\"; keeping {}.", *o.language, hl::Localization::currentLanguage());
    };
    if (options->autoplay) hooks.beforeFrame = [&autoplay] { autoplay.BeforeFrame(); };
    if (!options->headless) return hl::RunDesktop(*options, hooks);
    hooks.screenshot = [](const std::string& file, int w, int h) { return hl::RenderSceneToPng(file, w, h); };
    return hl::RunHeadless(*options, hooks);
}
