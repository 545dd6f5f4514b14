#include "app/command_line.h"

#include <cstdlib>

#include <CLI/CLI.hpp>

#include "app/install_paths.h"
#include "platform/engine/clock.h"

namespace hl {

std::string DefaultDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/hoplark";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/hoplark";
    return "./hoplark-data";
}

std::optional<RunOptions> ParseCommandLine(int argc, char** argv, std::string& message, int& exitCode) {
    RunOptions o;
    CLI::App app{"Hop Lark: climb the shaft, dodge the lines, chain the coins."};
    std::uint64_t seed = 0;
    std::string clock, language, window, resources;
    std::vector<std::string> shots;
    std::int64_t frames = -1;
    double seconds = -1;
    app.set_version_flag("--version", std::string("hoplark ") + HOPLARK_VERSION, "Print the version and exit");
    app.add_flag("--headless", o.headless, "Run without a window on a fixed frame clock (default: a window)");
    app.add_option("--data-dir", o.dataDir, "Folder for saves (default: " + DefaultDataDirectory() + ")");
    app.add_option("--config-dir", o.configDir,
                   "Folder for this machine's window and key settings (default: " + DefaultConfigDirectory() + ")");
    auto* seedOpt = app.add_option("--seed", seed, "Random seed (default: from the clock)");
    auto* clockOpt = app.add_option("--clock", clock,
                                    "Local time to start the clock at, e.g. 2026-12-22T09:00:00 (default: now)");
    auto* langOpt = app.add_option("--lang", language, "Language by English name, e.g. Korean (default: the last one chosen)");
    app.add_option("--script", o.scriptFile, "Timed input script (default: none)")->check(CLI::ExistingFile);
    app.add_option("--trace", o.traceFile, "Write a JSON-lines trace here (default: none)");
    app.add_option("--screenshot-at", shots, "SECONDS:FILE.png, repeatable (default: none)");
    auto* framesOpt = app.add_option("--frames", frames, "Stop after N frames (default: no limit)");
    auto* secondsOpt = app.add_option("--seconds", seconds, "Stop after S seconds (default: 30 headless, none in a window)");
    app.add_flag("--autoplay", o.autoplay, "A simple built-in player plays (default: off)");
    auto* windowOpt = app.add_option("--window", window, "Window size WxH (default: as last left, else 540x960)");
    app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (default: as last left; F11 or Alt+Enter toggles)");
    app.add_option("--resources", o.resourceDir,
                   "Resource folder (default: ../share/hoplark next to the program)")->check(CLI::ExistingDirectory);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = app.help();
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::CallForVersion&) {
        message = std::string("hoplark ") + HOPLARK_VERSION;
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        message = std::string("hoplark: ") + e.what() + " (see --help)";
        exitCode = 2;
        return std::nullopt;
    }
    exitCode = 2;
    if (*seedOpt) o.seed = seed;
    if (*clockOpt) {
        if (!DateTime::Parse(clock)) {
            message = "hoplark: --clock wants a local time like 2026-12-22T09:00:00, got \"" + clock + "\"";
            return std::nullopt;
        }
        o.clock = clock;
    }
    if (*langOpt) o.language = language;
    if (*framesOpt) {
        if (frames < 0) {
            message = "hoplark: --frames wants a count of 0 or more";
            return std::nullopt;
        }
        o.frames = frames;
    }
    if (*secondsOpt) {
        if (!(seconds >= 0)) {
            message = "hoplark: --seconds wants a duration of 0 or more";
            return std::nullopt;
        }
        o.seconds = seconds;
    }
    if (*windowOpt) {
        int w = 0, h = 0;
        char x = 0;
        if (std::sscanf(window.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 64 || h < 64 ||
            w > 16384 || h > 16384) {
            message = "hoplark: --window wants WxH such as 540x960, got \"" + window + "\"";
            return std::nullopt;
        }
        o.windowWidth = w;
        o.windowHeight = h;
        o.windowSizeGiven = true;
    }
    for (const std::string& s : shots) {
        const auto colon = s.find(':');
        ScreenshotRequest r;
        try {
            std::size_t used = 0;
            r.atSeconds = colon == std::string::npos ? -1 : std::stod(s.substr(0, colon), &used);
            if (colon != std::string::npos && used != colon) r.atSeconds = -1;
        } catch (...) {
            r.atSeconds = -1;
        }
        r.file = colon == std::string::npos ? "" : s.substr(colon + 1);
        if (r.atSeconds < 0 || r.file.empty()) {
            message = "hoplark: --screenshot-at wants SECONDS:FILE.png, got \"" + s + "\"";
            return std::nullopt;
        }
        o.screenshots.push_back(r);
    }
    if (o.dataDir.empty()) o.dataDir = DefaultDataDirectory();
    if (o.configDir.empty()) o.configDir = DefaultConfigDirectory();
    o.cacheDir = DefaultCacheDirectory();
    exitCode = 0;
    return o;
}

}  // namespace hl
