// --export-analytics from outside: an output inside the data folder is refused before anything is
// written (however the path is spelled), and the export replaces its output in one step, so a failed
// export leaves the old file as it was.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_game.h"
#include "support/temp_files.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a data folder inside a temporary directory. The run folder, and outputs that are
// meant to be accepted, lie beside it rather than in it.
class ExportAnalytics : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::MakeTempDir("hoplark-export");
        ASSERT_FALSE(dir.empty());
        data = dir / "data";
        fs::create_directories(data);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    testsupport::Finished Export(const fs::path& out) {
        return testsupport::RunGameToEnd({"--data-dir", data.string(), "--export-analytics", out.string()}, dir / "run");
    }
    // An event log in the game's own table layout, holding `events` events.
    void WriteLog(int events) {
        sqlite3* db = nullptr;
        // Opening creates the database if there is none. The CREATE TABLE below fails on a log
        // that already has the table, so a test has to remove the old file before writing another.
        ASSERT_EQ(sqlite3_open((data / "analytics.sqlite").c_str(), &db), SQLITE_OK);
        std::string sql =
            "CREATE TABLE events (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, name TEXT NOT NULL,"
            " params TEXT NOT NULL);";
        for (int i = 0; i < events; ++i)
            sql += "INSERT INTO events (time, name, params) VALUES ('2026-12-22T09:00:00', 'Continue', '{\"price\":100}');";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before returning, so the tests read a finished file and the game finds no other
        // connection open on it.
        sqlite3_close(db);
    }
    static std::string Read(const fs::path& p) { return testsupport::GameProcess::Read(p); }
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        // A directory iterator has no fixed order, so the names are sorted to compare them with a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir, data;
};

TEST_F(ExportAnalytics, AnOutputInsideTheDataFolderIsRefusedAndNothingChanges) {
    WriteLog(2);
    std::ofstream(data / "SaveData.sqlite", std::ios::binary) << "the player's saves";
    // Two kinds of alias: a link to the whole folder and a link to one file in it. Comparing path
    // texts would miss both, since neither path lies under the data folder by name.
    fs::create_directory_symlink(data, dir / "linked-data");
    fs::create_symlink(data / "SaveData.sqlite", dir / "save-alias.jsonl");
    const std::string save = Read(data / "SaveData.sqlite"), log = Read(data / "analytics.sqlite");
    // Without this, a log that couldn't be read would compare equal to itself as two empty
    // strings.
    ASSERT_FALSE(log.empty());
    const fs::path cases[] = {
        data / "SaveData.sqlite",
        data / "analytics.sqlite",
        data / ".." / "data" / "SaveData.sqlite",
        dir / "linked-data" / "analytics.sqlite",
        dir / "save-alias.jsonl",
        data / "events.jsonl",
    };
    // The paths cover existing files, a detour through "..", both links and a name that doesn't
    // exist yet. The files are compared after every attempt, so the trace shows which path did the
    // harm.
    for (const fs::path& out : cases) {
        SCOPED_TRACE(out.string());
        const testsupport::Finished o = Export(out);
        EXPECT_EQ(o.exitCode, 2) << o.out;
        EXPECT_NE(o.err.find("--export-analytics"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("data folder"), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        // Comparing inside EXPECT_TRUE prints just the message on failure, not the contents of
        // both files.
        EXPECT_TRUE(Read(data / "SaveData.sqlite") == save) << "the saves changed";
        EXPECT_TRUE(Read(data / "analytics.sqlite") == log) << "the event log changed";
    }
    // The last case would have created events.jsonl, so the exact list shows that a refused export
    // leaves no new file either.
    EXPECT_EQ(Names(data), (std::vector<std::string>{"SaveData.sqlite", "analytics.sqlite"}));
}

TEST_F(ExportAnalytics, ReplacesItsOutputWholeOrNotAtAll) {
    const fs::path outDir = dir / "out", out = outDir / "events.jsonl";
    fs::create_directories(outDir);
    std::ofstream(out, std::ios::binary) << "an earlier export\n";

    // A damaged log fails the export: the earlier file stays as it was, and no half file is left beside it.
    std::ofstream(data / "analytics.sqlite", std::ios::binary) << std::string(4096, 'x');
    // The 4096 x characters don't begin with the SQLite header, so the log can't be read as a
    // database.
    testsupport::Finished o = Export(out);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find("cannot export"), std::string::npos) << o.err;
    EXPECT_EQ(Read(out), "an earlier export\n");
    EXPECT_EQ(Names(outDir), std::vector<std::string>{"events.jsonl"});

    // The damaged file has to go first: WriteLog would open it as it is, and its SQL would fail.
    fs::remove(data / "analytics.sqlite");
    WriteLog(3);
    o = Export(out);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    std::istringstream lines(Read(out));
    int count = 0;
    // getline gives no extra empty line after a final newline, so count is the number of exported
    // events, one to a line.
    for (std::string line; std::getline(lines, line); ++count) EXPECT_NE(line.find("\"name\":\"Continue\""), std::string::npos) << line;
    EXPECT_EQ(count, 3);
    // A single name again: the successful export also leaves no temporary file beside its output.
    EXPECT_EQ(Names(outDir), std::vector<std::string>{"events.jsonl"});
}

}  // namespace
