/*
 * Plays many seeded headless runs of the game as separate processes and turns their traces into
 * CSV files and charts. ParseBalanceCommandLine checks the options and the report folder before
 * anything starts. RunBalance plans one run per mode, difficulty and seed, gives each a private
 * folder with prepared saves, and reads its trace when it ends; the resulting records are then
 * grouped, written and printed. A stop signal only sets a flag handed to the worker pool. A
 * stopped batch writes no report, and the earlier report's files are gone by then.
 */
#include "tools/balance/balance.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <CLI/CLI.hpp>

#include "data/ks_data_manager.h"
#include "game/ks_const.h"
#include "platform/engine/resources.h"
#include "platform/save_file.h"
#include "platform/strict_number.h"
#include "tools/balance/chart.h"
#include "tools/balance/report.h"
#include "tools/balance/run_trace.h"
#include "tools/balance/workers.h"

namespace fs = std::filesystem;

namespace balance {

namespace {

// The files a report folder holds; an existing folder with anything else is not taken.
constexpr const char* ReportFiles[] = {"runs.csv", "summary.csv", "scores.csv", "waves.csv", "deaths.csv"};
constexpr const char* FailuresFolder = "failures";
constexpr const char* TraceName = "trace.jsonl";
constexpr const char* OutputName = "output.log";

// This decides both which existing folders --out accepts and which entries RunBalance deletes, so
// a name added here becomes one that is removed from the user's folder.
bool IsReportFile(const std::string& name) {
    if (std::find_if(std::begin(ReportFiles), std::end(ReportFiles), [&](const char* f) { return name == f; }) !=
        std::end(ReportFiles))
        return true;
    // Finding the prefix at position 0 is a starts-with test. The size check wants at least one
    // character between "chart-" and ".png": chart-a.png has 11 characters and passes, chart-.png
    // has 10 and does not.
    return name == FailuresFolder || (name.rfind("chart-", 0) == 0 && name.size() > 10 &&
                                      name.compare(name.size() - 4, 4, ".png") == 0);
}

std::string Lower(std::string s) {
    // Taking unsigned char keeps tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

template <typename Int>
std::optional<Int> Whole(std::string_view text) { return hl::ParseWhole<Int>(text); }
std::optional<double> Seconds(std::string_view text) { return hl::ParseSeconds(text); }

// Rounds to whole seconds before choosing the form: 75.4 gives 1:15, 3725 gives 1:02:05, and a
// negative time gives 0:00.
std::string Clock(double seconds) {
    const long s = std::lround(std::max(0.0, seconds));
    char buf[32];
    if (s >= 3600) std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
    else std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

// ---- stopping on Ctrl+C ----
std::atomic<bool> stopRequested{false};
// Very little is allowed inside a signal handler, so it only sets the flag.
extern "C" void OnStopSignal(int) { stopRequested = true; }

// Holds the stop handlers for the length of its scope and puts the previous ones back at the end.
struct StopSignals {
    struct sigaction oldInt {}, oldTerm {};
    StopSignals() {
        // Cleared before the handlers go in, so a stop from an earlier batch does not end this one
        // at once.
        stopRequested = false;
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &oldInt);
        sigaction(SIGTERM, &sa, &oldTerm);
    }
    ~StopSignals() {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGTERM, &oldTerm, nullptr);
    }
};

// ---- progress on stderr ----
class Progress {
public:
    // On a terminal one line is redrawn in place; with stderr redirected, separate lines are
    // printed instead.
    Progress(std::size_t total, int jobs) : total_(total), tty_(isatty(STDERR_FILENO) == 1) {
        start_ = std::chrono::steady_clock::now();
        std::fprintf(stderr, "hoplark: balance: %zu runs, %d at once\n", total, jobs);
        if (tty_) Draw();
    }
    void Done(bool failed) {
        ++done_;
        if (failed) ++failed_;
        // Without a terminal, a line appears only when another tenth is reached: of 40 runs the
        // 3rd still gives 0 and the 4th gives 1, so the 4th prints.
        if (tty_) Draw();
        else if (done_ == total_ || done_ * 10 / total_ != (done_ - 1) * 10 / total_)
            std::fprintf(stderr, "hoplark: balance: %zu/%zu runs (%zu%%), %s%s\n", done_, total_, done_ * 100 / total_,
                         Clock(Elapsed()).c_str(), failed_ ? (", " + std::to_string(failed_) + " failed").c_str() : "");
    }
    void Finish() {
        if (tty_) std::fprintf(stderr, "\n");
    }
    double Elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    void Draw() {
        winsize ws{};
        // Asked for at each draw, so a resized window is followed; 80 columns stand in when the
        // width is unknown.
        const int columns = ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 80;
        std::string tail = " " + std::to_string(done_) + "/" + std::to_string(total_) + "  " + Clock(Elapsed());
        // The estimate is the mean time per finished run times the runs left: 10 of 40 done in 20
        // seconds leaves about 60. Elapsed time is wall time, so runs going side by side are
        // already accounted for. Before the first run ends there is nothing to divide by.
        if (done_ > 0 && done_ < total_)
            tail += "  ~" + Clock(Elapsed() / static_cast<double>(done_) * static_cast<double>(total_ - done_)) + " left";
        if (failed_) tail += "  " + std::to_string(failed_) + " failed";
        // A fixed width for the figures after the bar, so the bar does not jump as they change.
        const int barWidth = std::clamp(columns - 60, 10, 50);
        // At 100 columns the bar is 40 cells wide, so 10 of 40 runs fill 10 of them. The lower
        // bound of 1 avoids dividing by zero when there are no runs.
        const int filled = static_cast<int>(static_cast<double>(barWidth) * static_cast<double>(done_) /
                                            static_cast<double>(std::max<std::size_t>(1, total_)));
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.append(static_cast<std::size_t>(barWidth - filled), '-');
        std::string line = "balance [" + bar + "]" + tail;
        // The line stays one column short of the width, because a wrapped line could not be
        // redrawn by returning to its start.
        if (static_cast<int>(line.size()) >= columns) line.resize(static_cast<std::size_t>(std::max(1, columns - 1)));
        // The escape sequence erases to the end of the line, so a shorter line leaves no remains
        // of a longer one.
        std::fprintf(stderr, "\r\033[K%s", line.c_str());
        std::fflush(stderr);
    }
    std::size_t total_ = 0, done_ = 0, failed_ = 0;
    bool tty_ = false;
    std::chrono::steady_clock::time_point start_;
};

struct PlannedRun {
    game::KSPlayMode mode;
    int difficulty;
    std::uint64_t seed;
    fs::path folder;
    // Mode, difficulty and seed together identify a run within a batch, so this serves as the name
    // of its working folder and of its failure files.
    std::string Name() const {
        return std::string(game::ToString(mode)) + "-d" + std::to_string(difficulty) + "-seed" + std::to_string(seed);
    }
};

// The saves of a player at the top level who chose this difficulty and play mode on the home screen.
std::string PrepareFolder(const PlannedRun& run) {
    std::error_code ec;
    fs::create_directories(run.folder / "data", ec);
    if (ec) return "cannot make " + (run.folder / "data").string() + ": " + ec.message();
    using DM = game::KSDataManager;
    hl::SaveFile::SetDataDirectory(run.folder / "data");
    // The first save that fails skips the rest, and the run is then reported as not prepared.
    const bool saved = hl::SaveFile::Save(DM::strUserLevel, game::KSConst::MaxUserLevel) &&
                       hl::SaveFile::Save(DM::strDifficulty, run.difficulty) &&
                       hl::SaveFile::Save(DM::strPlayMode, run.mode);
    // Closed on failure as well as success, so this process does not keep the saves open when the
    // game starts on them.
    hl::SaveFile::CloseAll();
    return saved ? std::string() : "cannot write the saves in " + (run.folder / "data").string();
}

// Formats with the pattern it is given; the default one rounds to a whole number, so 12.7 becomes
// 13.
std::string TwoDigits(double v, const char* format = "%.0f") {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

void PrintFigures(const std::vector<GroupStats>& groups) {
    // The column widths stand in both the heading and the row format, and have to be changed
    // together.
    std::printf("%-12s %4s %6s %8s %8s %8s %6s %8s %9s %s\n", "mode", "diff", "runs", "score", "p10", "p90", "wave",
                "coins/m", "time cap", "failed");
    for (const GroupStats& g : groups)
        std::printf("%-12s %4d %6d %8.0f %8.0f %8.0f %6.1f %8.2f %9d %d\n", std::string(game::ToString(g.mode)).c_str(),
                    g.difficulty, g.runs, g.score.median, g.score.p10, g.score.p90, g.wave.median, g.coinsPerMinute,
                    g.count(RunOutcome::TimeCap), g.failed() + g.count(RunOutcome::NoRun));
}

}  // namespace

// A run of 600 simulated seconds gets 60 + 300 = 360 seconds of wall-clock time.
double DefaultTimeoutFor(double seconds) { return 60 + seconds / 2; }

// Gives a sorted list without duplicates, so "5,1,5" becomes 1 and 5. A single bad item rejects
// the whole text.
std::optional<std::vector<int>> ParseDifficulties(const std::string& text) {
    std::vector<int> out;
    if (Lower(text) == "all") {
        for (int d = 1; d <= game::KSConst::MaxUserLevel; ++d) out.push_back(d);
        return out;
    }
    std::size_t from = 0;
    // Equality is included so that an empty last item is still examined: with "1," the position
    // reaches 2, the size of the text, and the empty rest goes to Whole.
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        const auto d = Whole<int>(std::string_view(text).substr(from, comma - from));
        if (!d || *d < 1 || *d > game::KSConst::MaxUserLevel) return std::nullopt;
        // A repeated difficulty would plan runs with the same names, and they would share folders.
        if (std::find(out.begin(), out.end(), *d) == out.end()) out.push_back(*d);
        // Without a further comma the position becomes the size plus one, which ends the loop.
        from = comma + 1;
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::vector<game::KSPlayMode>> ParsePlayModes(const std::string& text) {
    const std::string t = Lower(text);
    // This order is also the order in which the runs are planned and the charts drawn.
    if (t == "all") return std::vector<game::KSPlayMode>{game::KSPlayMode::UpLeftRight, game::KSPlayMode::UpOneTap};
    if (t == "uponetap" || t == "one-tap" || t == "onetap") return std::vector<game::KSPlayMode>{game::KSPlayMode::UpOneTap};
    if (t == "upleftright" || t == "left-right" || t == "leftright")
        return std::vector<game::KSPlayMode>{game::KSPlayMode::UpLeftRight};
    return std::nullopt;
}

// Returns the reason for refusing the folder, or an empty string when it is acceptable. The checks
// are strict because RunBalance deletes the earlier report's entries there.
std::string CheckReportFolder(const std::string& path) {
    if (path.empty()) return "--out wants a folder name, got an empty one";
    if (std::any_of(path.begin(), path.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return "--out wants a plain folder name; this one holds control characters (a line break?)";
    std::error_code ec;
    // The parts of the path that exist are resolved and the rest is kept, so a folder not yet made
    // can be checked, and a spelling such as "/usr/.." is recognised as the root.
    const fs::path absolute = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return "--out: cannot resolve " + path + ": " + ec.message();
    if (absolute == absolute.root_path()) return "--out refuses the file system's root; give a folder of its own";
    if (const char* home = std::getenv("HOME"); home && *home && absolute == fs::weakly_canonical(home, ec))
        return "--out refuses the home folder itself; give a folder of its own, such as ~/balance";
    // symlink_status describes the link itself, where status would follow it to its target.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (fs::is_symlink(status)) return "--out refuses " + path + ": it is a symbolic link; give the folder itself";
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) return "--out refuses " + path + ": it exists and is not a folder";
        // One entry that IsReportFile does not know is enough to refuse; an empty folder passes.
        for (const fs::directory_entry& entry : fs::directory_iterator(path, ec))
            if (!IsReportFile(entry.path().filename().string()))
                return "--out refuses " + path + ": it holds other files (" + entry.path().filename().string() +
                       "); give an empty or new folder, or an earlier report's";
        // If the folder cannot be opened the loop has no entries, so the error has to be checked
        // after it.
        if (ec) return "--out: cannot read " + path + ": " + ec.message();
    }
    return {};
}

// Returns the options with exit code 0, or nothing with a message to show: the code is then 0 for
// the help text and 2 for a wrong command line.
std::optional<BalanceOptions> ParseBalanceCommandLine(int argc, char** argv, std::string& message, int& exitCode) {
    BalanceOptions o;
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1.
    o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    CLI::App app{"hoplark --balance: seeded runs of the built-in player, and a report of how they went."};
    // The numbers are taken as text, so that the strict parsers judge them below and the messages
    // can quote what was typed.
    std::string runs, difficulty, mode = "all", seed, seconds, jobs, timeout;
    bool balanceFlag = false;
    app.add_flag("--balance", balanceFlag, "Make the balancing report (this command)");
    app.add_option("--runs", runs, "Runs per difficulty and play mode")->required();
    app.add_option("--difficulty", difficulty,
                   "Difficulty 1 to " + std::to_string(game::KSConst::MaxUserLevel) + ", a list such as 1,5,10, or all")
        ->required();
    app.add_option("--mode", mode, "Play mode: UpOneTap (one-tap), UpLeftRight (left-right) or all (default: all)");
    auto* seedOpt = app.add_option("--seed", seed, "First seed; runs use seeds S to S+N-1 (default: 1)");
    auto* secondsOpt = app.add_option("--seconds", seconds,
                                      "Simulated seconds each run may last, from launch (default: 600)");
    auto* jobsOpt = app.add_option("--jobs", jobs, "Runs at once (default: the hardware threads, " + std::to_string(o.jobs) + ")");
    auto* timeoutOpt = app.add_option("--timeout", timeout,
                                      "Wall-clock seconds before a run counts as hung and is killed (default: 60 + seconds/2)");
    app.add_option("--out", o.outDir, "Report folder (default: balance in the current folder)");
    app.add_option("--resources", o.resourceDir, "Resource folder (default: the game's own)")->check(CLI::ExistingDirectory);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = app.help();
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        message = std::string("hoplark: ") + e.what() + " (see hoplark --balance --help)";
        exitCode = 2;
        return std::nullopt;
    }
    // Set in advance so that each early return below reports a usage error; it goes back to 0 once
    // everything has passed.
    exitCode = 2;
    const auto n = Whole<int>(runs);
    if (!n || *n < 1 || *n > 1000000) {
        message = "hoplark: --runs wants a count from 1 to 1000000, got \"" + runs + "\"";
        return std::nullopt;
    }
    o.runs = *n;
    const auto difficulties = ParseDifficulties(difficulty);
    if (!difficulties) {
        message = "hoplark: --difficulty wants 1 to " + std::to_string(game::KSConst::MaxUserLevel) +
                  ", a list such as 1,5,10, or all, got \"" + difficulty + "\"";
        return std::nullopt;
    }
    o.difficulties = *difficulties;
    const auto modes = ParsePlayModes(mode);
    if (!modes) {
        message = "hoplark: --mode wants UpOneTap (one-tap), UpLeftRight (left-right) or all, got \"" + mode + "\"";
        return std::nullopt;
    }
    o.modes = *modes;
    if (*seedOpt) {
        const auto s = Whole<std::uint64_t>(seed);
        // The last seed is S+N-1 and must not wrap around: with 10 runs, the highest first seed is
        // UINT64_MAX - 9.
        if (!s || *s > UINT64_MAX - static_cast<std::uint64_t>(o.runs) + 1) {
            message = "hoplark: --seed wants a whole number from 0 that leaves room for the runs' seeds, got \"" + seed + "\"";
            return std::nullopt;
        }
        o.firstSeed = *s;
    }
    if (*secondsOpt) {
        const auto s = Seconds(seconds);
        if (!s || *s <= 0 || *s > 86400) {
            message = "hoplark: --seconds wants simulated seconds above 0 and up to 86400, got \"" + seconds + "\"";
            return std::nullopt;
        }
        o.seconds = *s;
    }
    if (*jobsOpt) {
        const auto j = Whole<int>(jobs);
        if (!j || *j < 1 || *j > 1024) {
            message = "hoplark: --jobs wants a count from 1 to 1024, got \"" + jobs + "\"";
            return std::nullopt;
        }
        o.jobs = *j;
    }
    // Worked out after --seconds has been read, since it depends on it: 1200 simulated seconds
    // give 660.
    o.timeoutSeconds = DefaultTimeoutFor(o.seconds);
    if (*timeoutOpt) {
        const auto t = Seconds(timeout);
        if (!t || *t <= 0) {
            message = "hoplark: --timeout wants wall-clock seconds above 0, got \"" + timeout + "\"";
            return std::nullopt;
        }
        o.timeoutSeconds = *t;
    }
    // This only inspects the folder; RunBalance creates it.
    if (const std::string why = CheckReportFolder(o.outDir); !why.empty()) {
        message = "hoplark: " + why;
        return std::nullopt;
    }
    exitCode = 0;
    return o;
}

// Returns 0 once the report is written, 1 when a folder or report file cannot be made, and 130
// when stopped. Failed runs do not change the 0; they are counted in the report.
int RunBalance(const BalanceOptions& options, const BalanceHost& host) {
    // The report folder first: a run of hours should not end on a folder that cannot be written.
    std::error_code ec;
    const fs::path out(options.outDir);
    fs::create_directories(out, ec);
    if (ec || !fs::is_directory(out)) {
        std::fprintf(stderr, "hoplark: cannot make the report folder %s: %s\n", out.c_str(),
                     ec ? ec.message().c_str() : "not a folder");
        return 1;
    }
    std::string pattern = (fs::temp_directory_path(ec) / "hoplark-balance-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string must be writable, and it holds the
    // real folder name afterwards.
    if (ec || !mkdtemp(pattern.data())) {
        std::fprintf(stderr, "hoplark: cannot make a temporary folder for the runs\n");
        return 1;
    }
    const fs::path work(pattern);
    // Removes the working folder on each way out from here, including a stop or a failed report.
    struct RemoveWork {
        fs::path path;
        ~RemoveWork() {
            std::error_code e;
            fs::remove_all(path, e);
        }
    } removeWork{work};

    std::vector<PlannedRun> planned;
    for (const game::KSPlayMode mode : options.modes)
        for (const int d : options.difficulties)
            for (int i = 0; i < options.runs; ++i) {
                // Seeds start again at firstSeed for each mode and difficulty, so the groups are
                // compared over the same seeds: 3 runs from seed 5 use 5, 6 and 7 in each.
                PlannedRun r{mode, d, options.firstSeed + static_cast<std::uint64_t>(i), {}};
                r.folder = work / r.Name();
                planned.push_back(std::move(r));
            }
    std::vector<WorkerJob> jobs;
    jobs.reserve(planned.size());
    char secondsText[32];
    // Seventeen significant digits carry a double through text without loss, so the game can read
    // back the same value.
    std::snprintf(secondsText, sizeof secondsText, "%.17g", options.seconds);
    for (const PlannedRun& r : planned) {
        WorkerJob job;
        // Data, store, config and trace all lie in the run's own folder, so runs going side by
        // side do not overwrite each other's files.
        job.argv = {host.gameProgram, "--headless", "--autoplay", "--autoplay-runs", "1",
                    "--seed", std::to_string(r.seed), "--seconds", secondsText, "--clock", RunClock,
                    "--data-dir", (r.folder / "data").string(), "--store-dir", (r.folder / "store").string(),
                    "--config-dir", (r.folder / "config").string(), "--trace", (r.folder / TraceName).string()};
        if (!host.resourceRoot.empty()) {
            job.argv.push_back("--resources");
            job.argv.push_back(host.resourceRoot);
        }
        // The cache location follows the XDG variable, which places it in the run's folder too.
        job.env = {"XDG_CACHE_HOME=" + (r.folder / "cache").string()};
        job.outputFile = (r.folder / OutputName).string();
        job.wallLimitSeconds = options.timeoutSeconds;
        // This holds a reference into planned, which is complete by now. Adding to that vector
        // later could move its elements and leave the reference dangling.
        job.prepare = [&r] { return PrepareFolder(r); };
        jobs.push_back(std::move(job));
    }

    // An earlier report's files go, so nothing stale is read beside the new one.
    for (const fs::directory_entry& entry : fs::directory_iterator(out, ec))
        if (IsReportFile(entry.path().filename().string())) fs::remove_all(entry.path(), ec);

    // Records are added in the order runs finish, not the order planned; the index ties each
    // result to its run.
    std::vector<RunRecord> records;
    records.reserve(planned.size());
    // From here a stop signal lets the function return normally and RemoveWork tidy up; the
    // default action would end the process without running destructors.
    StopSignals stopSignals;
    Progress progress(planned.size(), options.jobs);
    const bool finished = WorkerPool::Run(
        jobs, options.jobs,
        [&](std::size_t index, const WorkerResult& result) {
            const PlannedRun& r = planned[index];
            std::ifstream trace(r.folder / TraceName);
            const RunSummary summary = Summarise(ReadTraceFacts(trace), result.exit);
            // records and progress are used without a lock, so this callback must not run on two
            // threads at once.
            records.push_back({r.mode, r.difficulty, r.seed, summary, result.wallSeconds});
            const bool failed = !IsPlayed(summary.outcome);
            if (failed) {
                std::error_code e;
                // The log and trace are saved before the run's folder goes. Copy errors are
                // ignored, since a run that ended early may have left no trace.
                fs::create_directories(out / FailuresFolder, e);
                fs::copy_file(r.folder / OutputName, out / FailuresFolder / (r.Name() + ".log"),
                              fs::copy_options::overwrite_existing, e);
                fs::copy_file(r.folder / TraceName, out / FailuresFolder / (r.Name() + ".trace.jsonl"),
                              fs::copy_options::overwrite_existing, e);
            }
            std::error_code e;
            // Removing each folder as its run ends keeps disk use from growing with the size of
            // the batch.
            fs::remove_all(r.folder, e);
            progress.Done(failed);
        },
        [] { return stopRequested.load(); });
    progress.Finish();
    if (!finished) {
        std::fprintf(stderr, "hoplark: balance stopped after %zu of %zu runs; no report written.\n", records.size(),
                     planned.size());
        // 130 is the shell's convention for a program ended by Ctrl+C, 128 plus signal 2; a stop
        // by SIGTERM returns it as well.
        return 130;
    }

    const std::vector<GroupStats> groups = Aggregate(records);
    std::string error;
    if (!WriteReportCsvs(out.string(), records, groups, error)) {
        std::fprintf(stderr, "hoplark: %s\n", error.c_str());
        return 1;
    }
    hl::Resources::SetRoot(host.resourceRoot);
    // Begins with the CSV names, written by now; each chart is added once it has been written.
    std::vector<std::string> written(std::begin(ReportFiles), std::end(ReportFiles));
    for (const game::KSPlayMode mode : options.modes) {
        std::vector<GroupStats> mine;
        for (const GroupStats& g : groups)
            if (g.mode == mode) mine.push_back(g);
        ChartCaption caption;
        caption.title = "Hop Lark balance: " + std::string(game::ToString(mode)) + ", the built-in player";
        caption.subtitle = std::to_string(options.runs) + " runs per difficulty, seeds " +
                           std::to_string(options.firstSeed) + " to " +
                           std::to_string(options.firstSeed + static_cast<std::uint64_t>(options.runs) - 1) +
                           ", each capped at " + TwoDigits(options.seconds) + " simulated seconds; " + host.version;
        const std::string name = "chart-" + std::string(game::ToString(mode)) + ".png";
        // A chart that fails ends the command with 1, but the CSV files and earlier charts stay in
        // the folder.
        if (!WriteModeChart((out / name).string(), caption, mine, error)) {
            std::fprintf(stderr, "hoplark: %s\n", error.c_str());
            return 1;
        }
        written.push_back(name);
    }
    PrintFigures(groups);
    std::size_t failed = 0;
    // The same test as in the worker callback, so this total agrees with the progress line.
    for (const RunRecord& r : records) failed += IsPlayed(r.summary.outcome) ? 0 : 1;
    std::string files;
    for (const std::string& f : written) files += (files.empty() ? "" : ", ") + f;
    std::printf("Wrote the balance report (%s) to %s: %zu runs in %s, %d at once%s.\n", files.c_str(),
                out.c_str(), records.size(), Clock(progress.Elapsed()).c_str(), options.jobs,
                failed ? (", " + std::to_string(failed) + " failed (see runs.csv and failures/)").c_str() : "");
    return 0;
}

}  // namespace balance
