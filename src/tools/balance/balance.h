#pragma once
// `hoplark --balance`: a balancing report for the game's designers, from seeded runs of the built-in player.
//
// Contract:
// - A run is one launch of the game's own program, headless, with the built-in player and one run to play
//   (`--headless --autoplay --autoplay-runs 1 --seed S --seconds T --clock <fixed>`), in a temporary folder
//   of its own (data, store, config, cache) that is prepared the way a player at the top level who chose
//   the difficulty and play mode would have left it. The game's singletons live per process, so runs
//   never share one. Every difficulty and mode plays the same seeds (S0 .. S0 + N - 1).
// - At most `jobs` runs at once. Each is capped at `seconds` of simulated time (a run still alive then
//   counts as "time_cap") and at `timeoutSeconds` of wall-clock time: a worker past it is killed and
//   reported as "hung"; one that dies by a signal as "crashed"; one that exits with an error as
//   "error_exit". None of these stops the others or the report; each is a row of runs.csv with what
//   went wrong, and its output is kept in failures/ of the report folder.
// - The report folder (`--out`, default "balance" in the current folder) is created when missing; an
//   existing one is used only when it is empty or holds an earlier report (whose files are replaced).
//   It gets runs.csv, summary.csv, scores.csv, waves.csv, deaths.csv (report.h) and one chart per play
//   mode, chart-<mode>.png (chart.h). Each file is written whole.
// - Progress goes to stderr: a bar redrawn in place when stderr is a terminal, otherwise a plain line
//   at each tenth of the runs. The figures go to stdout at the end.
// - Exit codes: 0 the report was written (failed runs included), 1 it could not be written,
//   2 bad arguments or a report folder refused, 130 stopped by Ctrl+C / SIGTERM (no report).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/ks_enums.h"

namespace balance {

// Every launch starts on this local time, so a run is reproduced by its seed alone.
inline constexpr const char* RunClock = "2026-12-22T09:00:00";
inline constexpr double DefaultSeconds = 600;

struct BalanceOptions {
    int runs = 0;                          // per difficulty and mode
    std::vector<int> difficulties;         // 1 .. the highest user level
    std::vector<game::KSPlayMode> modes;   // in the game's order
    std::uint64_t firstSeed = 1;
    double seconds = DefaultSeconds;       // simulated seconds per run, from launch
    int jobs = 1;                          // runs at once
    double timeoutSeconds = 0;             // wall-clock limit per run
    std::string outDir = "balance";
    std::string resourceDir;               // --resources, passed on to the runs
};

// The wall-clock limit of a run capped at `seconds` simulated seconds, when --timeout is not given:
// generous for a slow (sanitizer) build, and still bounded.
double DefaultTimeoutFor(double seconds);

// Parses `hoplark --balance ...`; on bad arguments (or --help) returns nothing with `message` and
// `exitCode` (0 for --help) set.
std::optional<BalanceOptions> ParseBalanceCommandLine(int argc, char** argv, std::string& message, int& exitCode);
// "" when `path` can take the report (it is then created); otherwise why not, one line.
std::string CheckReportFolder(const std::string& path);

// A difficulty list ("all", "3", "1,5,10") and a play mode ("all", "UpOneTap" or "one-tap",
// "UpLeftRight" or "left-right"; any case). Nothing for text that is neither.
std::optional<std::vector<int>> ParseDifficulties(const std::string& text);
std::optional<std::vector<game::KSPlayMode>> ParsePlayModes(const std::string& text);

struct BalanceHost {
    std::string gameProgram;   // this program's path: the runs start it
    std::string resourceRoot;  // found by the caller; fonts for the chart, passed on to the runs
    std::string version;       // named in the chart
};

// Plays the runs and writes the report; returns the exit code.
int RunBalance(const BalanceOptions& options, const BalanceHost& host);

}  // namespace balance
