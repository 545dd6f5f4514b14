/*
 * Turns finished runs into figures per play mode and difficulty and writes them as five CSV files.
 * Aggregate groups the runs and hands each group to Stats, which collects the played runs' values
 * and passes them through SpreadOf, NiceBinWidth and CauseOf into one GroupStats. WriteReportCsvs
 * takes such groups together with the runs, builds the texts in memory and sends them one after
 * another to WriteFileWhole. A failed write comes back as false with a message in `error`.
 */
#include "tools/balance/report.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>

#include "world/ks_td_obstacle.h"

namespace balance {

int Histogram::tallest() const { return counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end()); }

Spread SpreadOf(std::vector<double> values) {
    Spread s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    // A percentile sits at position q × (n - 1) in the sorted values, interpolated between its
    // neighbours. For 10, 20, 30, 40 the p10 position is 0.3, giving 13, and the median position
    // is 1.5, giving 25. Clamping `hi` keeps a single value from reading past the end.
    auto at = [&](double q) {
        const double pos = q * static_cast<double>(values.size() - 1);
        const auto lo = static_cast<std::size_t>(std::floor(pos));
        const std::size_t hi = std::min(lo + 1, values.size() - 1);
        return values[lo] + (values[hi] - values[lo]) * (pos - static_cast<double>(lo));
    };
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    s.p10 = at(0.1);
    s.median = at(0.5);
    s.p90 = at(0.9);
    s.max = values.back();
    return s;
}

// Tries widths from small to large and returns the first that fits, starting at the power of ten
// at or below largest / maxBins, since narrower ones need too many bins. The + 1 is there because
// bins exclude their upper end: for 120 and 12 bins, width 10 would need 13, so the result is 20
// with 7 bins.
double NiceBinWidth(double largest, int maxBins) {
    if (largest <= 0 || maxBins < 1) return 1;
    const double raw = largest / maxBins;
    double power = std::max(1.0, std::pow(10.0, std::floor(std::log10(raw))));
    for (;;) {
        for (const double step : {1.0, 2.0, 2.5, 5.0}) {
            const double width = step * power;
            // With power 1 this drops the step 2.5; from power 10 on it gives 25, 250 and so on.
            if (width < 1 || width != std::floor(width)) continue;  // scores and waves are whole
            if (std::floor(largest / width) + 1 <= maxBins) return width;
        }
        power *= 10;
    }
}

namespace {

std::vector<std::string> CauseOrder() {
    std::vector<std::string> order;
    for (int k = 0; k < static_cast<int>(game::KSObstacleType::End); ++k)
        order.emplace_back(game::ToString(static_cast<game::KSObstacleType>(k)));
    order.emplace_back(CauseObstacleUnknown);
    order.emplace_back(CauseDeadLine);
    order.emplace_back(CauseTimeCap);
    return order;
}

// The time cap is tested first because Summarise clears deathCause for such a run, which would
// leave an empty cause here.
std::string CauseOf(const RunSummary& s) {
    if (s.outcome == RunOutcome::TimeCap) return std::string(CauseTimeCap);
    if (s.deathCause == "obstacle") return s.obstacle.empty() ? std::string(CauseObstacleUnknown) : s.obstacle;
    return s.deathCause;
}

GroupStats Stats(game::KSPlayMode mode, int difficulty, const std::vector<const RunRecord*>& runs) {
    GroupStats g;
    g.mode = mode;
    g.difficulty = difficulty;
    g.runs = static_cast<int>(runs.size());
    std::vector<double> scores, waves, rates, seconds;
    double coins = 0, minutes = 0;
    std::map<std::string, int> causes;
    for (const RunRecord* r : runs) {
        const RunSummary& s = r->summary;
        // Counted before the played test, so failed runs show up in the outcome counts. The array
        // has one slot per RunOutcome value; a new outcome needs a larger `counts`.
        ++g.counts[static_cast<int>(s.outcome)];
        if (!IsPlayed(s.outcome)) continue;
        ++g.played;
        scores.push_back(static_cast<double>(s.score));
        waves.push_back(s.wave);
        rates.push_back(s.coinsPerMinute());
        seconds.push_back(s.playSeconds);
        coins += s.coins;
        minutes += s.playSeconds / 60.0;
        ++causes[CauseOf(s)];
        // Indexed by wave, so it grows to the highest one seen, and waves where no run ended stay
        // 0: runs ending at 3 and 5 give six entries.
        if (static_cast<int>(g.waves.size()) <= s.wave) g.waves.resize(static_cast<std::size_t>(s.wave) + 1, 0);
        ++g.waves[static_cast<std::size_t>(s.wave)];
    }
    g.score = SpreadOf(scores);
    g.wave = SpreadOf(waves);
    g.coinsPerMinuteByRun = SpreadOf(rates);
    // Pooled over the group, so long runs weigh more than in the per-run spread: 10 coins in 1
    // minute and 10 in 4 give 20 / 5 = 4, while the mean of the two rates is 6.25.
    g.coinsPerMinute = minutes > 0 ? coins / minutes : 0;
    g.playSecondsMean = SpreadOf(seconds).mean;
    g.scores.binWidth = NiceBinWidth(g.score.max, ScoreHistogramBins);
    if (!scores.empty()) {
        // A maximum of 100 with width 10 falls in bin 10, so 11 bins are made. Sizing with the
        // same maximum and width as the indexing below keeps the index within the vector.
        g.scores.counts.assign(static_cast<std::size_t>(std::floor(g.score.max / g.scores.binWidth)) + 1, 0);
        for (const double v : scores) ++g.scores.counts[static_cast<std::size_t>(std::floor(v / g.scores.binWidth))];
    }
    // Causes found here are erased from the map, so the loop below adds just those missing from
    // the fixed order, alphabetically, and none is listed twice.
    for (const std::string& cause : CauseOrder()) {
        if (const auto it = causes.find(cause); it != causes.end()) {
            g.causes.emplace_back(cause, it->second);
            causes.erase(it);
        }
    }
    for (const auto& [cause, n] : causes) g.causes.emplace_back(cause, n);  // a cause this tool does not know yet
    return g;
}

// One CSV field: quoted when it holds a comma, a quote or a line break.
std::string Field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string q = "\"";
    // A quote is doubled, as CSV asks, and a line break becomes a space so that a record stays on
    // one line.
    for (const char c : text) {
        if (c == '"') q += "\"\"";
        else if (c == '\r' || c == '\n') q += ' ';
        else q += c;
    }
    return q + "\"";
}

std::string Num(double v, int decimals = 2) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string Mode(game::KSPlayMode m) { return std::string(game::ToString(m)); }

}  // namespace

std::vector<GroupStats> Aggregate(const std::vector<RunRecord>& runs) {
    std::map<std::pair<int, int>, std::vector<const RunRecord*>> groups;
    // The map holds pointers into `runs`, which stays unchanged while they are used. Its key
    // order, mode value then difficulty, becomes the order of the result.
    for (const RunRecord& r : runs) groups[{static_cast<int>(r.mode), r.difficulty}].push_back(&r);
    std::vector<GroupStats> out;
    for (const auto& [key, members] : groups)
        out.push_back(Stats(static_cast<game::KSPlayMode>(key.first), key.second, members));
    return out;
}

bool WriteFileWhole(const std::string& path, const std::string& text, std::string& error) {
    const std::filesystem::path target(path);
    // The temporary file lies in the target's own folder because a rename cannot cross file
    // systems, and the process id in its name keeps two processes from writing the same one.
    std::string tempName(1, '.');
    tempName.append(target.filename().string()).append(1, '.').append(std::to_string(getpid())).append(".tmp");
    const std::filesystem::path temp = target.parent_path() / tempName;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();  // a full disk shows here at the latest
        if (out.fail()) {
            error = "cannot write " + temp.string();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        // The message is built before the clean-up, which overwrites `ec`.
        error = "cannot write " + path + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool WriteReportCsvs(const std::string& folder, std::vector<RunRecord> runs, const std::vector<GroupStats>& groups,
                     std::string& error) {
    std::sort(runs.begin(), runs.end(), [](const RunRecord& a, const RunRecord& b) {
        return std::tie(a.mode, a.difficulty, a.seed) < std::tie(b.mode, b.difficulty, b.seed);
    });
    std::ostringstream runsCsv, summary, scores, waves, deaths;
    runsCsv << "mode,difficulty,seed,outcome,score,wave,coins,play_seconds,coins_per_minute,death_cause,obstacle,"
               "wall_seconds,problem\n";
    for (const RunRecord& r : runs) {
        const RunSummary& s = r.summary;
        runsCsv << Mode(r.mode) << ',' << r.difficulty << ',' << r.seed << ',' << ToString(s.outcome) << ','
                << s.score << ',' << s.wave << ',' << s.coins << ',' << Num(s.playSeconds) << ','
                << Num(s.coinsPerMinute()) << ',' << Field(s.deathCause) << ',' << Field(s.obstacle) << ','
                << Num(r.wallSeconds) << ',' << Field(s.problem) << '\n';
    }
    summary << "mode,difficulty,runs,died,time_cap,crashed,hung,error_exit,no_run,score_mean,score_p10,"
               "score_median,score_p90,score_max,wave_mean,wave_median,wave_max,coins_per_minute,play_seconds_mean\n";
    scores << "mode,difficulty,score_from,score_to,runs\n";
    waves << "mode,difficulty,wave,runs\n";
    deaths << "mode,difficulty,cause,runs,share\n";
    for (const GroupStats& g : groups) {
        const std::string key = Mode(g.mode) + ',' + std::to_string(g.difficulty) + ',';
        summary << key << g.runs << ',' << g.count(RunOutcome::Died) << ',' << g.count(RunOutcome::TimeCap) << ','
                << g.count(RunOutcome::Crashed) << ',' << g.count(RunOutcome::Hung) << ','
                << g.count(RunOutcome::ErrorExit) << ',' << g.count(RunOutcome::NoRun) << ',' << Num(g.score.mean, 1)
                << ',' << Num(g.score.p10, 1) << ',' << Num(g.score.median, 1) << ',' << Num(g.score.p90, 1) << ','
                << Num(g.score.max, 0) << ',' << Num(g.wave.mean) << ',' << Num(g.wave.median, 1) << ','
                << Num(g.wave.max, 0) << ',' << Num(g.coinsPerMinute) << ',' << Num(g.playSecondsMean, 1) << '\n';
        for (std::size_t i = 0; i < g.scores.counts.size(); ++i)
            scores << key << Num(static_cast<double>(i) * g.scores.binWidth, 0) << ','
                   << Num(static_cast<double>(i + 1) * g.scores.binWidth, 0) << ',' << g.scores.counts[i] << '\n';
        for (std::size_t w = 0; w < g.waves.size(); ++w) waves << key << w << ',' << g.waves[w] << '\n';
        // A played run adds one to exactly one cause, so the shares of a group add up to 1 apart
        // from rounding; 3 of 8 played runs give 0.3750.
        for (const auto& [cause, n] : g.causes)
            deaths << key << Field(cause) << ',' << n << ',' << Num(g.played > 0 ? double(n) / g.played : 0, 4) << '\n';
    }
    const std::pair<const char*, std::string> files[] = {{"runs.csv", runsCsv.str()},
                                                         {"summary.csv", summary.str()},
                                                         {"scores.csv", scores.str()},
                                                         {"waves.csv", waves.str()},
                                                         {"deaths.csv", deaths.str()}};
    // Stops at the first failure; files already renamed into place stay there.
    for (const auto& [name, text] : files)
        if (!WriteFileWhole((std::filesystem::path(folder) / name).string(), text, error)) return false;
    return true;
}

}  // namespace balance
