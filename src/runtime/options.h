#pragma once
// What the command line asks of a run; both runtimes take the same options.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hl {

struct ScreenshotRequest {
    double atSeconds = 0;  // unscaled seconds since launch
    std::string file;
};

struct RunOptions {
    bool headless = false;
    std::string dataDir;                 // saves; empty = the user's data directory
    std::optional<std::uint64_t> seed;   // random seed; none = from the clock
    std::optional<std::string> clock;    // ISO local time the platform clock starts at
    std::optional<std::string> language; // English language name ("Korean")
    std::string scriptFile;
    std::string traceFile;
    std::vector<ScreenshotRequest> screenshots;
    std::optional<std::int64_t> frames;  // stop after this many frames
    std::optional<double> seconds;       // stop after this much unscaled time
    bool autoplay = false;
    int windowWidth = 540;
    int windowHeight = 960;
    std::string resourceDir;             // empty = built-in resources folder
    std::string exportAnalyticsFile;     // write the analytics log as JSON lines and stop
    std::string leaderboardUrl;          // "redis://host:port": the shared board; empty = settings
    std::string fromReminder;            // launched by a tap on this reminder
    bool deliverReminders = false;       // show the reminders that are due, then exit
};

}  // namespace hl
