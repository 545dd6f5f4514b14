// The balancing report's parts: reading a run from its worker's trace, the worker processes, the
// figures, the report folder check and the CPU painting of the chart.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/draw2d.h"
#include "platform/engine/resources.h"
#include "tools/balance/balance.h"
#include "tools/balance/report.h"
#include "tools/balance/run_trace.h"
#include "tools/balance/software_canvas.h"
#include "tools/balance/workers.h"

namespace fs = std::filesystem;
using balance::RunOutcome;

namespace {

// Reads a stored trace as the tool would read a worker's. A fixture that can't be opened fails the
// check by name, so it isn't mistaken for a trace with no events.
balance::TraceFacts FactsOf(const std::string& fixture) {
    std::ifstream in(std::string(HOPLARK_TEST_FIXTURES) + "/balance/" + fixture);
    EXPECT_TRUE(in) << fixture;
    return balance::ReadTraceFacts(in);
}

// These three build the ways a worker can end: by itself with a code and perhaps a last line of
// output, by a signal, or killed for taking too long. Fields not set keep the defaults of
// WorkerExit.
balance::WorkerExit Exited(int code, std::string said = {}) {
    balance::WorkerExit e;
    e.exitCode = code;
    e.lastOutputLine = std::move(said);
    return e;
}
balance::WorkerExit Signalled(int signal) {
    balance::WorkerExit e;
    e.signal = signal;
    return e;
}
balance::WorkerExit Hung() {
    balance::WorkerExit e;
    e.killedAsHung = true;
    return e;
}

// Empties the folder before making it, since the name is fixed and files of an earlier run of the
// tests may still be there.
fs::path FreshFolder(const std::string& name) {
    const fs::path dir = fs::path(testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace

// The fixture goes on after the death, with a further score and wave, so this shows that the
// summary stops at the first death and isn't built from the last values traced.
TEST(BalanceTrace, ARunIsReadFromPlayBeginToItsFirstDeath) {
    const balance::TraceFacts f = FactsOf("died_by_obstacle.jsonl");
    EXPECT_TRUE(f.started);
    EXPECT_TRUE(f.died);
    EXPECT_TRUE(f.ended);
    const balance::RunSummary s = balance::Summarise(f, Exited(0));
    EXPECT_EQ(s.outcome, RunOutcome::Died);
    EXPECT_EQ(s.score, 120);  // not the score traced after the death
    EXPECT_EQ(s.wave, 2);     // nor the wave
    EXPECT_EQ(s.coins, 3);    // coins of play only: the loaded balance and the challenge's coins are not the run's
    EXPECT_NEAR(s.playSeconds, 60.0, 1e-9);
    // Three coins in 60 seconds of play are 3 a minute.
    EXPECT_NEAR(s.coinsPerMinute(), 3.0, 1e-9);
    EXPECT_EQ(s.deathCause, "obstacle");
    EXPECT_EQ(s.obstacle, "DiamondRot");
    EXPECT_TRUE(s.problem.empty());
}

// The outcome comes from two sources, the trace and the way the process ended. The same trace can
// give different outcomes: cut.jsonl with a signal or with exit code 0 is a crash, but with exit
// code 1 an error exit, and a trace with a death in it still counts as hung when the worker had to
// be killed.
TEST(BalanceTrace, OutcomesFromTheTraceAndTheWorkersExit) {
    struct Case {
        const char* fixture;
        balance::WorkerExit exit;
        RunOutcome outcome;
        std::int64_t score;
        double playSeconds;
        const char* problemHas;
    };
    const Case cases[] = {
        {"time_cap.jsonl", Exited(0), RunOutcome::TimeCap, 77, 17.0, ""},
        {"died_by_obstacle.jsonl", Hung(), RunOutcome::Hung, 120, 60.0, "wall-clock"},
        // A worker killed mid-line: the cut line is skipped, the last error logged says what went on.
        {"cut.jsonl", Signalled(SIGSEGV), RunOutcome::Crashed, 10, 0.0, "The physics world lost a body."},
        {"cut.jsonl", Exited(0), RunOutcome::Crashed, 10, 0.0, "stops before"},
        {"cut.jsonl", Exited(1, "hoplark: cannot start: Scenes/Main"), RunOutcome::ErrorExit, 10, 0.0, "exit code 1"},
        {"empty", Exited(1, "hoplark: cannot start: Scenes/Main"), RunOutcome::ErrorExit, 0, 0.0, "cannot start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        balance::TraceFacts f;
        // The name "empty" stands for no trace at all: no file is opened and the facts keep their
        // defaults.
        if (std::string(c.fixture) != "empty") f = FactsOf(c.fixture);
        const balance::RunSummary s = balance::Summarise(f, c.exit);
        EXPECT_EQ(s.outcome, c.outcome);
        EXPECT_EQ(s.score, c.score);
        // The play time is compared for the time cap alone; the figures in the other rows of the
        // table aren't checked.
        if (c.outcome == RunOutcome::TimeCap) {
            EXPECT_NEAR(s.playSeconds, c.playSeconds, 1e-9);
        }
        // An empty text is found at position 0 of any string, so the time cap row accepts whatever
        // the problem says.
        EXPECT_NE(s.problem.find(c.problemHas), std::string::npos) << s.problem;
        // Only a finished run has a cause of death to count.
        if (c.outcome != RunOutcome::Died) {
            EXPECT_TRUE(s.deathCause.empty());
        }
    }
    // The cut line is counted as well as skipped.
    EXPECT_EQ(FactsOf("cut.jsonl").badLines, 1);
    // A trace that starts and ends properly but has no play in it is an outcome of its own, even
    // with exit code 0.
    std::istringstream noPlay(R"({"event":"run_start","frame":0,"t":0}
{"event":"run_end","frame":9,"seconds":0.15,"t":0.15})");
    EXPECT_EQ(balance::Summarise(balance::ReadTraceFacts(noPlay), Exited(0)).outcome, RunOutcome::NoRun);
}

// Each job ends in a different way, and each must be reported under its own index with its own
// exit. Small shell scripts stand in for the game, so the pool is tested without it.
TEST(BalanceWorkers, EachChildEndsAsItDidWithoutHoldingUpTheOthers) {
    const fs::path dir = FreshFolder("balance_workers");
    // Captures dir by reference and gives each job a log file named after it. A limit of 0, the
    // default, is used for the jobs that end by themselves.
    auto job = [&](const std::string& name, const std::string& script, double limit = 0) {
        balance::WorkerJob j;
        j.argv = {"/bin/sh", "-c", script};
        j.outputFile = (dir / (name + ".log")).string();
        j.wallLimitSeconds = limit;
        j.env = {"BALANCE_TEST_WORD=heard"};
        return j;
    };
    std::vector<balance::WorkerJob> jobs = {
        job("ok", "echo first; echo \"$BALANCE_TEST_WORD\" >&2"),
        job("segv", "kill -SEGV $$"),
        job("hang", "sleep 30", 0.3),
        job("fails", "echo 'cannot start: no scene'; exit 3"),
    };
    jobs.push_back(job("unprepared", "true"));
    // A prepare step that returns a text stops its job: the script is not what decides the result.
    // The text comes back as the last output line, with exit code 127, the code a shell gives for
    // a command not found.
    jobs.back().prepare = [] { return std::string("cannot make the folder"); };
    jobs.push_back(job("missing", ""));
    // Replaces the shell with a program that doesn't exist, so starting it is what fails. It ends
    // with 127 as well.
    jobs.back().argv = {(dir / "no-such-program").string()};

    // Sized before the run, because jobs may finish in another order than they were given and the
    // callback stores each result by index.
    std::vector<balance::WorkerResult> results(jobs.size());
    std::vector<bool> done(jobs.size(), false);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(balance::WorkerPool::Run(jobs, 3, [&](std::size_t i, const balance::WorkerResult& r) {
        results[i] = r;
        done[i] = true;
    }));
    // The hanging job sleeps for 30 seconds, so a pool that waited for it to end by itself would
    // miss this bound. The limit of 0.3 seconds leaves plenty of room for a slow machine.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
    for (std::size_t i = 0; i < jobs.size(); ++i) EXPECT_TRUE(done[i]) << i;
    EXPECT_EQ(results[0].exit.exitCode, 0);
    EXPECT_EQ(results[0].exit.lastOutputLine, "heard");  // stderr and the job's environment reach the file
    EXPECT_EQ(results[1].exit.signal, SIGSEGV);
    EXPECT_TRUE(results[2].exit.killedAsHung);
    EXPECT_LT(results[2].wallSeconds, 5.0);
    EXPECT_EQ(results[3].exit.exitCode, 3);
    EXPECT_EQ(results[3].exit.lastOutputLine, "cannot start: no scene");
    EXPECT_EQ(results[4].exit.exitCode, 127);
    EXPECT_EQ(results[4].exit.lastOutputLine, "cannot make the folder");
    EXPECT_EQ(results[5].exit.exitCode, 127);

    // Stopping kills what runs and starts nothing more.
    int reported = 0;
    // Three jobs for two places, each far longer than the test should last. The stop function
    // turns true after 200 milliseconds, with two asleep and the third still waiting. Run then
    // returns false, and neither the killed jobs nor the waiting one reach the callback.
    const bool finished = balance::WorkerPool::Run(
        {job("a", "sleep 30"), job("b", "sleep 30"), job("c", "sleep 30")}, 2,
        [&](std::size_t, const balance::WorkerResult&) { ++reported; },
        [start = std::chrono::steady_clock::now()] {
            return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200);
        });
    EXPECT_FALSE(finished);
    EXPECT_EQ(reported, 0);
}

// One group has every kind of run that matters to the figures: deaths by different causes, a time
// cap and a crash. The crash carries a score of 5000, higher than the rest, so it would show at
// once in the maximum if it were counted.
TEST(BalanceReport, FiguresCountPlayedRunsAndOrderTheCauses) {
    using balance::RunRecord;
    // Coins and play time are the same in each run, 2 coins in 30 seconds, which makes the
    // expected rate 4 a minute however many runs are counted.
    auto run = [](int difficulty, RunOutcome o, std::int64_t score, int wave, const char* cause, const char* kind) {
        RunRecord r;
        r.mode = game::KSPlayMode::UpOneTap;
        r.difficulty = difficulty;
        r.summary.outcome = o;
        r.summary.score = score;
        r.summary.wave = wave;
        r.summary.coins = 2;
        r.summary.playSeconds = 30;
        r.summary.deathCause = cause;
        r.summary.obstacle = kind;
        return r;
    };
    const std::vector<RunRecord> runs = {
        run(3, RunOutcome::Died, 100, 2, "dead line", ""),
        run(3, RunOutcome::Died, 300, 4, "obstacle", "Compressor"),
        run(3, RunOutcome::Died, 200, 3, "obstacle", "CubeStatic"),
        run(3, RunOutcome::TimeCap, 900, 9, "", ""),
        run(3, RunOutcome::Crashed, 5000, 1, "", ""),
        run(1, RunOutcome::Died, 40, 1, "obstacle", "CubeStatic"),
    };
    const auto groups = balance::Aggregate(runs);
    ASSERT_EQ(groups.size(), 2u);
    // The run at difficulty 1 was given last but its group comes first: groups are ordered by
    // difficulty.
    EXPECT_EQ(groups[0].difficulty, 1);
    const balance::GroupStats& g = groups[1];
    EXPECT_EQ(g.runs, 5);
    EXPECT_EQ(g.played, 4);
    EXPECT_EQ(g.failed(), 1);
    EXPECT_DOUBLE_EQ(g.score.max, 900);  // the crashed run's score is not a figure
    // The played scores in order are 100, 200, 300 and 900. With an even number the median is the
    // mean of the middle two, (200 + 300) / 2 = 250.
    EXPECT_DOUBLE_EQ(g.score.median, 250);
    EXPECT_DOUBLE_EQ(g.coinsPerMinute, 4.0);
    // The counts are all 1, so this pins the order among equals: obstacles, then the dead line,
    // then the time cap. CubeStatic before Compressor is neither alphabetical nor the order of the
    // runs.
    const std::vector<std::pair<std::string, int>> causes = {
        {"CubeStatic", 1}, {"Compressor", 1}, {"dead line", 1}, {"time cap", 1}};
    EXPECT_EQ(g.causes, causes);
    // The index is the wave, from 0 to the highest one reached. The played runs ended in waves 2,
    // 4, 3 and 9; the crashed run's wave 1 is missing.
    EXPECT_EQ(g.waves, (std::vector<int>{0, 0, 1, 1, 1, 0, 0, 0, 0, 1}));
    int inBins = 0;
    for (const int n : g.scores.counts) inBins += n;
    // Each played run falls into exactly one bin, and the bins together must reach the best score,
    // or that run would have no place.
    EXPECT_EQ(inBins, 4);
    EXPECT_GE(static_cast<double>(g.scores.counts.size()) * g.scores.binWidth, 900);

    // A file that cannot be written is an error, never a silent empty file.
    std::string error;
    const fs::path missing = fs::path(testing::TempDir()) / "balance_no_such_folder" / "runs.csv";
    // The parent folder is missing and must not be created on the way; the error has to name the
    // path.
    EXPECT_FALSE(balance::WriteReportCsvs(missing.parent_path().string(), runs, groups, error));
    EXPECT_NE(error.find("balance_no_such_folder"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(missing));

    // The width is a round number whose bins hold the largest value. 900 / 12 is 75 and goes up to
    // 100; 2600 / 12 is about 217 and goes up to 250. A value on the upper edge needs more room:
    // 11 fits 12 bins of width 1, but 12 would open a thirteenth, so the width becomes 2. It
    // doesn't go below 1, even for 0 or 0.4.
    struct Width {
        double largest;
        int bins;
        double width;
    };
    for (const Width& w : {Width{900, 12, 100}, Width{11, 12, 1}, Width{12, 12, 2}, Width{2600, 12, 250},
                           Width{0, 12, 1}, Width{0.4, 12, 1}})
        EXPECT_EQ(balance::NiceBinWidth(w.largest, w.bins), w.width) << w.largest;
}

TEST(BalanceOptions, TheReportFolderAndTheChoicesAreChecked) {
    const fs::path dir = FreshFolder("balance_out");
    fs::create_directories(dir / "earlier");
    std::ofstream(dir / "earlier" / "summary.csv") << "mode\n";
    // An earlier report, with a file and a subfolder of its own kind, may be written over, so
    // neither entry may count as foreign.
    fs::create_directories(dir / "earlier" / "failures");
    fs::create_directories(dir / "other");
    std::ofstream(dir / "other" / "notes.txt") << "mine\n";
    std::ofstream(dir / "a-file") << "x";
    // The link leads to a folder that is accepted under its own path, so the refusal can only come
    // from the link itself.
    fs::create_symlink(dir / "earlier", dir / "link");
    struct Case {
        std::string path;
        const char* refusal;  // "" when taken
    };
    const Case cases[] = {
        {(dir / "new" / "report").string(), ""},
        {(dir / "earlier").string(), ""},
        {(dir / "other").string(), "holds other files (notes.txt)"},
        {(dir / "a-file").string(), "not a folder"},
        {(dir / "link").string(), "symbolic link"},
        {"/", "root"},
        {"", "empty"},
        {"report\nrm -rf", "control characters"},
    };
    for (const Case& c : cases) {
        const std::string why = balance::CheckReportFolder(c.path);
        // For an accepted path the answer must be exactly empty. Searching for the empty text, as
        // in the other branch, would pass with any refusal.
        if (*c.refusal == 0) {
            EXPECT_EQ(why, "") << c.path;
        } else {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.path << ": " << why;
        }
    }
    EXPECT_EQ(balance::ParseDifficulties("all")->size(), 10u);
    // The list comes back sorted and without the repeated 1.
    EXPECT_EQ(*balance::ParseDifficulties("10,1,5,1"), (std::vector<int>{1, 5, 10}));
    // One bad item refuses the whole list, including the empty one between two commas.
    for (const char* bad : {"0", "11", "1,,2", "", "two", "-3"}) EXPECT_FALSE(balance::ParseDifficulties(bad)) << bad;
    // A mode is known by its hyphenated name, here with capitals, and by its name in the enum.
    EXPECT_EQ(*balance::ParsePlayModes("One-Tap"), std::vector<game::KSPlayMode>{game::KSPlayMode::UpOneTap});
    EXPECT_EQ(*balance::ParsePlayModes("UpLeftRight"), std::vector<game::KSPlayMode>{game::KSPlayMode::UpLeftRight});
    EXPECT_EQ(balance::ParsePlayModes("all")->size(), 2u);
    EXPECT_FALSE(balance::ParsePlayModes("two-thumbs"));
}

// A quad is drawn as two triangles that share a diagonal. Half transparent red over black gives
// 0.5 when painted once and 0.75 when painted twice, so a pixel claimed by both triangles would
// stand out.
TEST(BalanceCanvas, TwoTrianglesOfATranslucentQuadPaintEachPixelOnce) {
    hl::CanvasDrawList list;
    list.BeginFrame(1.0f);
    list.AddImage(nullptr, {2, 3, 10, 6}, hl::Color(1, 0, 0, 0.5f));
    hl::Texture2D image(16, 12);
    // Opaque black as the ground makes the expected red simply the alpha of the quad.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = image.pixels[i + 1] = image.pixels[i + 2] = 0;
        image.pixels[i + 3] = 255;
    }
    balance::PaintDrawList(list, image);
    int painted = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const hl::Color c = image.GetPixel(x, y);
            // The rectangle starts at 2, 3 and is 10 by 6, so its right and bottom edges, 12 and
            // 9, lie outside. The image is 16 by 12, which leaves a margin on every side to show
            // paint that spills over.
            const bool inside = x >= 2 && x < 12 && y >= 3 && y < 9;
            EXPECT_NEAR(c.r, inside ? 0.5f : 0.0f, 0.01f) << x << "," << y;  // once, never twice on the diagonal
            painted += inside;
        }
    EXPECT_EQ(painted, 60);
}
