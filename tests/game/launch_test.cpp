// The whole game at launch: without a readable settings file it stops with one clear line; with
// one it never writes its tamper keys to the log or the trace; each missing resource it can do
// without gets one log line; a window with no display stops at once; a first run takes the locale's
// language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "support/run_game.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// `number` standing alone in `text`, not as part of a longer number.
bool HasWholeNumber(const std::string& text, const std::string& number) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // The search resumes one character after the last hit, so overlapping hits are found too. For
    // "12" in "312 12" the hit at 1 is rejected because of the 3 before it, and the one at 4 is
    // accepted. Signs and decimal points are not digits, so "-12" and "12.5" also count as
    // containing 12.
    for (std::size_t at = text.find(number); at != std::string::npos; at = text.find(number, at + 1)) {
        const bool before = at > 0 && isDigit(text[at - 1]);
        const bool after = at + number.size() < text.size() && isDigit(text[at + number.size()]);
        if (!before && !after) return true;
    }
    return false;
}

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // string holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "hoplark-launch-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The game's resources, files hard-linked in one by one (the game refuses symbolic links that lead out of
    // its folder), without `leaveOut` (resource-relative paths).
    fs::path MirrorResources(const std::vector<std::string>& leaveOut) {
        const fs::path from = HOPLARK_RESOURCE_DIR;
        const fs::path root = dir / "resources";
        // A test may build several mirrors in a row at the same place, so what the previous case
        // left is removed first.
        fs::remove_all(root);
        for (const auto& entry : fs::recursive_directory_iterator(from)) {
            const fs::path relative = fs::relative(entry.path(), from);
            // The comparison is with the whole relative path, and skipping an entry does not stop
            // the walk from going into it. The list is therefore meant for files, not folders.
            if (std::find(leaveOut.begin(), leaveOut.end(), relative.string()) != leaveOut.end()) continue;
            // The walk reaches a folder before its contents, so the parent exists by the time a
            // file is linked into it.
            if (entry.is_directory()) fs::create_directories(root / relative);
            else if (std::error_code ec; fs::create_hard_link(entry.path(), root / relative, ec), ec)
                fs::copy_file(entry.path(), root / relative);
        }
        return root;
    }

    // The game's resources with another Settings/Game.json, or none.
    fs::path ResourcesWithSettings(const char* gameJson) {
        // The shipped settings are left out rather than overwritten: a hard link shares its
        // contents with the original, so writing through it would change the shipped file. A null
        // gameJson leaves the file missing, while an empty string creates an empty file.
        const fs::path root = MirrorResources({"Settings/Game.json"});
        if (gameJson != nullptr) std::ofstream(root / "Settings" / "Game.json") << gameJson;
        return root;
    }

    // The arguments shared by the short runs. The fixed seed keeps them repeatable, and both the
    // save folder and the trace stay inside the test's own folder.
    std::vector<std::string> Headless(const fs::path& resources, const char* seconds) {
        return {"--headless", "--resources", resources.string(), "--data-dir", (dir / "data").string(),
                "--seed",     "3",           "--seconds",        seconds,  "--trace",    (dir / "trace.jsonl").string()};
    }

    fs::path dir;
};

TEST_F(LaunchTest, MissingOrDamagedSettingsEndTheLaunchWithOneLineAndNothingStored) {
    // Each pair is the settings text and the complaint it must cause. The third text lacks its
    // last brace; the fifth is well formed but gives stringKey as a number.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "Settings/Game.json is missing from the resources or cannot be read"},
        {"", "Settings/Game is not a JSON object"},
        {"{\"storeId\": 1, \"tamper\": {\"intKey\": 1}", "Settings/Game is not a JSON object"},
        {"{\"storeId\": 1}", "Settings/Game has no \"tamper\" object with the tamper keys"},
        {"{\"tamper\": {\"intKey\": 1, \"floatKey\": 2, \"longKey\": 3, \"stringKey\": 4, \"prefsKey\": \"p\"}}",
         "Settings/Game: the tamper key \"tamper.stringKey\" must be a string"},
    };
    int n = 0;
    for (const auto& [json, problem] : cases) {
        SCOPED_TRACE(json ? json : "(no file)");
        testsupport::GameProcess game(Headless(ResourcesWithSettings(json), "5"), dir / ("run" + std::to_string(n++)));
        EXPECT_EQ(game.Wait(), 1);
        // Compares the whole error output, so an extra line fails the test as surely as a wrong
        // one.
        EXPECT_EQ(game.err(), std::string("hoplark: cannot start: ") + problem + ".\n");
        // The data folder is shared by all the cases, so a file created by one of them would also
        // fail those after it.
        EXPECT_FALSE(fs::exists(dir / "data" / "obscured.sqlite"));
        EXPECT_FALSE(fs::exists(dir / "data" / "SaveData.sqlite"));
    }
}

TEST_F(LaunchTest, TamperKeysStayOutOfTheLogAndTheTrace) {
    std::ifstream settingsFile(fs::path(HOPLARK_RESOURCE_DIR) / "Settings" / "Game.json");
    const nlohmann::json keys = nlohmann::json::parse(settingsFile)["tamper"];
    // A launch that plays, saves coins and logs warnings (a stringKey of the wrong length among them).
    nlohmann::json settings = nlohmann::json::parse(std::ifstream(fs::path(HOPLARK_RESOURCE_DIR) / "Settings" / "Game.json"));
    // Just this key is replaced. The others keep their shipped values, which is why they can be
    // looked up in keys further down.
    settings["tamper"]["stringKey"] = "short-key-q7";
    testsupport::GameProcess game(
        {"--headless", "--autoplay", "--resources", ResourcesWithSettings(settings.dump().c_str()).string(),
         "--data-dir", (dir / "data").string(), "--seed", "3", "--clock", "2026-12-22T09:00:00", "--seconds", "40", "--trace",
         (dir / "trace.jsonl").string()},
        dir / "run");
    ASSERT_EQ(game.Wait(), 0) << game.err();
    const std::string trace = testsupport::GameProcess::Read(dir / "trace.jsonl");
    // Shows that the run got far enough to record coins; without it, an empty trace would pass the
    // searches below.
    ASSERT_NE(trace.find("\"coins\""), std::string::npos);
    const std::string everything = trace + game.out() + game.err();
    for (const std::string& secret : {keys["prefsKey"].get<std::string>(), std::string("short-key-q7")})
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
    // Number keys are searched as whole numbers, because their digits could turn up by chance
    // inside a longer number such as a time stamp.
    for (const char* name : {"intKey", "floatKey", "longKey"})
        EXPECT_FALSE(HasWholeNumber(everything, std::to_string(keys[name].get<long long>()))) << name;
}

TEST_F(LaunchTest, EachMissingResourceItCanDoWithoutGetsOneLogLine) {
    // Each pair lists the files to leave out and the line they must cause. The font's line is cut
    // before the name of the replacement, so that part is not checked. The Pattern case removes
    // two files and still expects a single line.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"Fonts/Default.ttf"}, "The font Fonts/Default is missing from the resources; texts use "},
        {{"Audio/BGM/Main.wav"}, "The music Audio/BGM/Main is missing; the game plays without music."},
        {{"Textures/Character/Pattern/00.png", "Textures/Character/Pattern/00b.png"},
         "The character Pattern00 has no sprite under Textures/Character/; its head is drawn plain white."},
        {{"Textures/Character/Tail/00.png"},
         "The tail Tail00 has no sprite under Textures/Character/; the trail is drawn plain."},
    };
    int n = 0;
    for (const auto& [missing, line] : cases) {
        SCOPED_TRACE(missing.front());
        // Each case starts without saved data, so nothing stored by the previous run can influence
        // it.
        fs::remove_all(dir / "data");
        testsupport::GameProcess game(Headless(MirrorResources(missing), "4"), dir / ("run" + std::to_string(n++)));
        ASSERT_EQ(game.Wait(), 0) << game.err();
        const std::string said = game.out() + game.err();
        const std::size_t first = said.find(line);
        EXPECT_NE(first, std::string::npos) << said;
        if (first != std::string::npos) {
            // Searches again from one character after the first hit; a second hit means that the
            // line was repeated.
            EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "logged twice";
        }
    }
}

TEST_F(LaunchTest, AWindowWithoutADisplaySaysHowToPlayHeadlessAndExitsOne) {
    const fs::path err = dir / "err.txt";
    // Clearing SDL_VIDEODRIVER matters as well, since a test machine may set it to a driver that
    // needs no display. timeout ends a run that hangs and returns 124, which sets it apart from
    // the expected 1.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 \"" HOPLARK_BINARY_DIR
                                "/src/hoplark\" --data-dir \"" + (dir / "data").string() + "\" > /dev/null 2> \"" +
                                err.string() + "\"";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, so it must be known to be a normal exit
    // before the code is taken out of it.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "124: it ran on invisibly until the timeout";
    const std::string printed = testsupport::GameProcess::Read(err);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find("--headless"), std::string::npos) << printed;
    EXPECT_FALSE(fs::exists(dir / "data" / "hoplark.lock")) << "it gave up before taking the data folder";
}

TEST_F(LaunchTest, AFirstRunTakesTheLocalesLanguage) {
    // LC_ALL and LC_MESSAGES take precedence over LANG, and LANGUAGE can override the message
    // language, so all three are cleared to let LANG decide.
    const std::string command = "env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=ko_KR.UTF-8 \"" HOPLARK_BINARY_DIR
                                "/src/hoplark\" --headless --seconds 2 --data-dir \"" + (dir / "data").string() +
                                "\" > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    sqlite3* db = nullptr;
    // Opening read-only does not create the file, so a database the game never wrote fails here
    // instead of appearing as an empty one.
    ASSERT_EQ(sqlite3_open_v2((dir / "data" / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = 'CurrentLanguage'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The text belongs to the statement and is gone once that is finalized, so it is compared
    // first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "Korean");
    // The statement is finalized before the connection is closed, because sqlite3_close refuses
    // while one is still open.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace
}  // namespace game
