#pragma once
// The balancing figures per play mode and difficulty, and the report's CSV files.
//
// Only played runs (died, or alive at the time cap) count in the score, wave and coin figures; crashed,
// hung and other failed runs are counted beside them and listed in runs.csv with what went wrong.
// Files (comma-separated, a header line, text fields quoted when they need it, written whole):
//   runs.csv     one line per run: mode, difficulty, seed, outcome, score, wave, coins, play seconds,
//                coins per minute, death cause, obstacle, wall seconds, problem
//   summary.csv  per mode and difficulty: run counts by outcome; score mean, p10, median, p90, max;
//                wave mean, median, max; coins per minute (all coins over all minutes); mean play time
//   scores.csv   the score histogram the chart draws: mode, difficulty, bin from, bin to (exclusive), runs
//   waves.csv    runs by the wave reached: mode, difficulty, wave, runs
//   deaths.csv   what ended the played runs: mode, difficulty, cause (an obstacle kind, "dead line",
//                or "time cap" for runs still alive), runs, share of the played runs
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/ks_enums.h"
#include "tools/balance/run_trace.h"

namespace balance {

struct RunRecord {
    game::KSPlayMode mode = game::KSPlayMode::UpOneTap;
    int difficulty = 1;
    std::uint64_t seed = 0;
    RunSummary summary;
    double wallSeconds = 0;
};

// Bin i holds the values in [i × width, (i + 1) × width).
struct Histogram {
    double binWidth = 1;
    std::vector<int> counts;
    int tallest() const;
};

struct Spread {
    double mean = 0, p10 = 0, median = 0, p90 = 0, max = 0;
};
// Mean and linear-interpolated percentiles; all zero for no values.
Spread SpreadOf(std::vector<double> values);
// A bin width of 1, 2, 2.5 or 5 times a power of ten (whole numbers only: at least 1) giving at most
// `maxBins` bins from 0 to `largest`.
double NiceBinWidth(double largest, int maxBins);

struct GroupStats {
    game::KSPlayMode mode = game::KSPlayMode::UpOneTap;
    int difficulty = 1;
    int runs = 0;
    int counts[6] = {};  // by RunOutcome
    int played = 0;
    Spread score, wave, coinsPerMinuteByRun;
    double coinsPerMinute = 0;  // all coins over all minutes of play
    double playSecondsMean = 0;
    Histogram scores;
    std::vector<int> waves;  // runs by wave reached, index = wave
    // Causes in a fixed order: obstacle kinds in the game's order, "obstacle" (kind unknown),
    // "dead line", "time cap"; only those that happened.
    std::vector<std::pair<std::string, int>> causes;
    int count(RunOutcome o) const { return counts[static_cast<int>(o)]; }
    int failed() const { return runs - played - count(RunOutcome::NoRun); }
};

inline constexpr int ScoreHistogramBins = 12;
inline constexpr std::string_view CauseDeadLine = "dead line";
inline constexpr std::string_view CauseTimeCap = "time cap";
inline constexpr std::string_view CauseObstacleUnknown = "obstacle";

// One entry per mode and difficulty that has runs, ordered by mode then difficulty.
std::vector<GroupStats> Aggregate(const std::vector<RunRecord>& runs);

// Writes the CSV files into `folder` (which exists); false with `error` set when one cannot be written.
bool WriteReportCsvs(const std::string& folder, std::vector<RunRecord> runs, const std::vector<GroupStats>& groups,
                     std::string& error);
// Writes `text` to `path` whole: a temporary file beside it, renamed over it.
bool WriteFileWhole(const std::string& path, const std::string& text, std::string& error);

}  // namespace balance
