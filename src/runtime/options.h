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
    bool realTime = false;               // headless: each frame waits for the wall clock to reach it
    std::string dataDir;                 // saves; empty = the user's data directory
    std::string configDir;               // the machine's own settings (window, keys); empty = none kept
    std::string cacheDir;                // things that can be made again; empty = none kept
    std::optional<std::uint64_t> seed;   // random seed; none = from the clock
    std::optional<std::string> clock;    // ISO local time the platform clock starts at
    std::optional<std::string> language; // English language name ("Korean")
    std::string scriptFile;
    std::string traceFile;
    std::vector<ScreenshotRequest> screenshots;
    std::optional<std::int64_t> frames;  // stop after this many frames
    std::optional<double> seconds;       // stop after this much unscaled time
    bool autoplay = false;
    bool verbose = false;                // the console shows info lines too, not only warnings and errors
    std::optional<int> autoplayRuns;     // with autoplay: quit once the built-in player has played this many runs
    int windowWidth = 540;
    int windowHeight = 960;
    bool windowSizeGiven = false;        // --window: wins over the size the window was left at
    std::string resourceDir;             // empty = built-in resources folder
    std::string exportAnalyticsFile;     // write the analytics log as JSON lines and stop
    std::string leaderboardUrl;          // "redis://host:port": the shared board; empty = settings
    std::string storeDir;                // the local store's account; empty = beside the data folder
    std::string storeAnswer;             // an injected store answer, KIND[@SECONDS]; empty = the sheet asks
    std::string storeCurrency;           // ISO code for a new store account; empty = from the settings or locale
    std::string cloudUrl;                // redis://host:port of a shared cloud store; empty = embedded
    std::string cloudPlayer;             // join this cloud player (an id or a link code)
    bool cloudLinkCode = false;          // print this player's link code for another machine
    bool fullscreen = false;             // start in desktop fullscreen whatever the stored window says
    std::string fromReminder;            // launched by a tap on this reminder
    bool deliverReminders = false;       // show the reminders that are due, then exit
    std::string replayFile;              // play this run record back instead of the game
    std::string verifyWorkerUrl;         // redis://host:port: verify the shared board's reports instead of playing
    double claimAfterSeconds = 60;       // a verifier takes over another's unfinished report after this long
};

}  // namespace hl
