// `hoplark --balance` end to end: a few short runs of the real game in worker processes, and the report
// they give.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <stb_image.h>

#include "support/run_game.h"

namespace fs = std::filesystem;

namespace {

// Puts the switch in front of the case's own arguments and runs the game to its end. The arguments
// are taken by value, so the insertion leaves the caller's list as it was; the refusal test passes
// lists from a const table. The second path lies inside the test's folder, which TearDown removes.
testsupport::Finished Balance(const fs::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), "--balance");
    return testsupport::RunGameToEnd(args, dir / "balance");
}

// Reads a report file into one map per data row, keyed by the header's names, so a test asks for a
// column by name and doesn't depend on column order. A missing or empty file gives no rows and no
// failure here, so callers check the number of rows themselves. Rows are split at line ends first,
// so a quoted cell can't hold a line break.
std::vector<std::map<std::string, std::string>> ReadCsv(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
    auto split = [](const std::string& l) {
        std::vector<std::string> cells;
        std::string cell;
        bool quoted = false;
        for (const char c : l) {
            // A quote only switches the state and is itself dropped: a,"b,c" gives the two cells a
            // and b,c.
            if (c == '"') quoted = !quoted;
            else if (c == ',' && !quoted) cells.push_back(std::exchange(cell, {}));
            else cell += c;
        }
        // No comma follows the last cell, so it is added here. A line ending in a comma thus gives
        // an empty last cell.
        cells.push_back(cell);
        return cells;
    };
    if (std::getline(in, line)) header = split(line);
    while (std::getline(in, line)) {
        const auto cells = split(line);
        EXPECT_EQ(cells.size(), header.size()) << line;
        std::map<std::string, std::string> row;
        // Bounded by both lengths, so a row of the wrong size fails the check above without
        // reading past either vector.
        for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

class BalanceProcess : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "hoplark-balance-test-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs a mutable buffer, and
        // dir is set only once it has succeeded.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec where the other would throw
        // out of the teardown.
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

}  // namespace

TEST_F(BalanceProcess, ShortRunsGiveTheCsvFilesAndAChartThatDecodes) {
    // The folder doesn't exist yet, so the run has to make it.
    const fs::path out = dir / "report";
    // Two seeds at each of two difficulties in one mode make the 4 runs expected below, shared
    // between two workers.
    const testsupport::Finished o = Balance(dir, {"--runs", "2", "--difficulty", "1,10", "--mode", "one-tap", "--seconds", "40",
                                    "--jobs", "2", "--out", out.string()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    // Not a terminal: plain progress lines, the last at every run.
    EXPECT_NE(o.err.find("4/4 runs (100%)"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find('\r'), std::string::npos);
    EXPECT_NE(o.out.find("Wrote the balance report"), std::string::npos) << o.out;

    const auto runs = ReadCsv(out / "runs.csv");
    ASSERT_EQ(runs.size(), 4u);
    std::set<std::string> seen;
    for (const auto& r : runs) {
        // Four rows giving four different pairs mean that no pair was run twice and none was left
        // out.
        seen.insert(r.at("difficulty") + "/" + r.at("seed"));
        EXPECT_EQ(r.at("mode"), "UpOneTap");
        const std::string outcome = r.at("outcome");
        EXPECT_TRUE(outcome == "died" || outcome == "time_cap") << outcome << ": " << r.at("problem");
        EXPECT_GT(std::stoll(r.at("score")), 0);
        EXPECT_GE(std::stoi(r.at("wave")), 1);
        EXPECT_GT(std::stod(r.at("play_seconds")), 0);
        EXPECT_LE(std::stod(r.at("play_seconds")), 40);
        if (outcome == "died" && r.at("death_cause") == "obstacle") {
            EXPECT_FALSE(r.at("obstacle").empty());
        }
    }
    // Seeds count from 1 and start again for each difficulty, which is what makes the score
    // comparison below one between equal seeds.
    EXPECT_EQ(seen, (std::set<std::string>{"1/1", "1/2", "10/1", "10/2"}));

    const auto summary = ReadCsv(out / "summary.csv");
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[0].at("difficulty"), "1");
    EXPECT_EQ(summary[1].at("difficulty"), "10");
    for (const auto& s : summary) EXPECT_EQ(s.at("runs"), "2");
    // The difficulty's score multiplier reaches the runs: 10 scores far above 1 on the same seeds.
    EXPECT_GT(std::stod(summary[1].at("score_p10")), std::stod(summary[0].at("score_p90")));
    for (const char* f : {"scores.csv", "waves.csv", "deaths.csv"}) EXPECT_FALSE(ReadCsv(out / f).empty()) << f;

    int w = 0, h = 0, channels = 0;
    // The last argument makes stb_image deliver four bytes a pixel whatever the file holds; the
    // loop below steps by four on that account.
    unsigned char* pixels = stbi_load((out / "chart-UpOneTap.png").c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 1600);
    EXPECT_GT(h, 800);
    // Something was drawn on the white page: bars and texts.
    std::size_t inked = 0;
    // A pixel counts as inked when its red or its blue is below 200, so strong colours count as
    // well as dark text.
    for (int i = 0; i < w * h; ++i) inked += pixels[i * 4] < 200 || pixels[i * 4 + 2] < 200;
    stbi_image_free(pixels);
    // One pixel in fifty: a page of 1600 by 900 would need more than 28800 inked pixels.
    EXPECT_GT(inked, static_cast<std::size_t>(w * h / 50));
    // A chart is written for the mode that was asked for, not for the other.
    EXPECT_FALSE(fs::exists(out / "chart-UpLeftRight.png"));
}

TEST_F(BalanceProcess, BadArgumentsAndOddFoldersAreRefusedBeforeAnyRun) {
    fs::create_directories(dir / "busy");
    std::ofstream(dir / "busy" / "thesis.tex") << "mine";
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--runs", "2", "--difficulty", "11", "--out", (dir / "r").string()}, "--difficulty wants"},
        {{"--runs", "0", "--difficulty", "1", "--out", (dir / "r").string()}, "--runs wants"},
        {{"--runs", "1", "--difficulty", "1", "--mode", "sideways", "--out", (dir / "r").string()}, "--mode wants"},
        {{"--runs", "1", "--difficulty", "1", "--seconds", "nan", "--out", (dir / "r").string()}, "--seconds wants"},
        {{"--runs", "1", "--difficulty", "1", "--out", (dir / "busy").string()}, "holds other files"},
        {{"--runs", "1", "--difficulty", "1", "--out", "/"}, "root"},
    };
    for (const Case& c : cases) {
        const testsupport::Finished o = Balance(dir, c.args);
        // Refused arguments end with exit code 2, and the message on stderr has to name what was
        // wrong.
        EXPECT_EQ(o.exitCode, 2) << c.says;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
    // Four of the cases name this folder as their output, so its absence shows that each was
    // refused before anything was created.
    EXPECT_FALSE(fs::exists(dir / "r"));
    EXPECT_TRUE(fs::exists(dir / "busy" / "thesis.tex"));
}
