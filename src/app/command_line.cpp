#include "app/command_line.h"

#include <cstdlib>

#include <CLI/CLI.hpp>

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
    app.add_flag("--headless", o.headless, "Run without a window on a fixed frame clock");
    app.add_option("--data-dir", o.dataDir, "Folder for saves (default: the user's data folder)");
    auto* seedOpt = app.add_option("--seed", seed, "Random seed");
    auto* clockOpt = app.add_option("--clock", clock, "Local time to start the clock at, e.g. 2026-12-22T09:00:00");
    auto* langOpt = app.add_option("--lang", language, "Language by English name, e.g. Korean");
    app.add_option("--script", o.scriptFile, "Timed input script")->check(CLI::ExistingFile);
    app.add_option("--trace", o.traceFile, "Write a JSON-lines trace here");
    app.add_option("--screenshot-at", shots, "SECONDS:FILE.png (repeatable)");
    auto* framesOpt = app.add_option("--frames", frames, "Stop after N frames");
    auto* secondsOpt = app.add_option("--seconds", seconds, "Stop after S seconds");
    app.add_flag("--autoplay", o.autoplay, "A simple built-in player plays");
    auto* windowOpt = app.add_option("--window", window, "Window size WxH (default 540x960)");
    app.add_option("--resources", o.resourceDir, "Resource folder (default: the game's own)")->check(CLI::ExistingDirectory);
    app.add_option("--export-analytics", o.exportAnalyticsFile,
                   "Write the data folder's analytics events to FILE as JSON lines, then stop");
    app.add_option("--leaderboard", o.leaderboardUrl, "Shared leaderboard server, redis://host:port");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = app.help();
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
    exitCode = 0;
    return o;
}

}  // namespace hl
