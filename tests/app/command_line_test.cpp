// The game's process from outside: bad arguments and scripts end with exit 2 and one line on stderr before
// anything starts; a damaged resource the game needs ends the launch with exit 1 and a clear reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_game.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a temporary folder of its own and starts the game headless, so tests share
// neither saves nor output.
class GameProcess : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "hoplark-process-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // buffer. If it fails, the fatal assertion keeps the test body from running without a
        // folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The error_code overload reports a failed cleanup there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    testsupport::Finished Run(std::vector<std::string> args) {
        args.insert(args.begin(), "--headless");
        return testsupport::RunGameToEnd(args, dir / "run");
    }
    fs::path dir;
};

// One command line that has to be turned down. The script text is written to disk only if the
// arguments contain the placeholder, and args must not be empty because the test looks at its
// first entry.
struct Refusal {
    std::vector<std::string> args;  // "{script}" is the path of a script holding `script`
    const char* script;
    const char* says;  // part of the stderr line
};

class Refusals : public GameProcess, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, ExitTwoWithOneLineOnStderr) {
    std::vector<std::string> args;
    // A case that starts with --data-dir is testing that option, so it must be the only one on the
    // command line. The others get a folder inside the test's own directory.
    if (GetParam().args.front() != "--data-dir") args = {"--data-dir", (dir / "data").string()};
    for (std::string a : GetParam().args) {
        if (a == "{script}") {
            a = (dir / "input.txt").string();
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the game opens the script.
            std::ofstream(a, std::ios::binary) << GetParam().script;
        }
        args.push_back(a);
    }
    const testsupport::Finished o = Run(args);
    EXPECT_EQ(o.exitCode, 2) << o.err;
    EXPECT_NE(o.err.find(GetParam().says), std::string::npos) << o.err;
    // Counting newlines checks both halves of the rule: the message is terminated, and nothing
    // such as a usage text follows it.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.out, "") << "refused before the game starts";
}

// Several cases sit just past a limit: 18446744073709551616 is 2^64, one more than an unsigned
// 64-bit seed can hold, and 9223372036854775808 is 2^63, one more than a signed 64-bit count can.
// The nan and inf cases matter because common number parsers accept those words. The byte \xff
// can't occur in UTF-8, and it stands on the second line so that the reported line number is
// checked too.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Refusals,
    ::testing::Values(Refusal{{"--seed", "-1"}, "", "--seed wants a whole number"},
                      Refusal{{"--seed", "18446744073709551616"}, "", "--seed wants"},
                      Refusal{{"--seed", ""}, "", "--seed wants"}, Refusal{{"--seed", "12abc"}, "", "--seed wants"},
                      Refusal{{"--window", "540x960x3"}, "", "--window wants"},
                      Refusal{{"--replay", "{script}", "--autoplay"}, "", "takes no --autoplay"},
                      Refusal{{"--replay", "{script}"}, "not a record", "cannot replay"},
                      Refusal{{"--window", "540x"}, "", "--window wants"},
                      Refusal{{"--autoplay-runs", "0", "--autoplay"}, "", "--autoplay-runs wants"},
                      Refusal{{"--autoplay-runs", "2"}, "", "give --autoplay too"},
                      Refusal{{"--window", "-540x960"}, "", "--window wants"},
                      Refusal{{"--frames", "9223372036854775808"}, "", "--frames wants"},
                      Refusal{{"--frames", "-1"}, "", "--frames wants"},
                      Refusal{{"--seconds", "inf"}, "", "--seconds wants a finite"},
                      Refusal{{"--seconds", "nan"}, "", "--seconds wants"},
                      Refusal{{"--screenshot-at", "nan:shot.png"}, "", "--screenshot-at wants"},
                      Refusal{{"--screenshot-at", "inf:shot.png"}, "", "--screenshot-at wants"},
                      Refusal{{"--screenshot-at", "1:"}, "", "--screenshot-at wants"},
                      Refusal{{"--data-dir", ""}, "", "--data-dir wants a folder"},
                      Refusal{{"--script", "{script}"}, "t=nan tap 1 2\n", "bad script"},
                      Refusal{{"--script", "{script}"}, "t=inf quit\n", "line 1: bad time"},
                      Refusal{{"--script", "{script}"}, "t=1 clock nan\n", "clock needs"},
                      Refusal{{"--script", "{script}"}, "t=1 clock +1e300\n", "at most 100 years"},
                      Refusal{{"--script", "{script}"}, "t=1 quit\nt=2 click \xff\n", "line 2: the script is not UTF-8"}));

// The other side of the limits above: 2^64 - 1 is a valid seed, and a frame count of 0 is a valid
// run.
TEST_F(GameProcess, TheLargestSeedAndFrameCountAreStillAccepted) {
    const testsupport::Finished o = Run({"--data-dir", (dir / "data").string(), "--seed", "18446744073709551615", "--frames",
                           "0", "--trace", (dir / "trace.jsonl").string()});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    // The seed must come back digit for digit. Passed through a double, it would be rounded to
    // 18446744073709551616.
    EXPECT_NE(testsupport::GameProcess::Read(dir / "trace.jsonl").find("\"seed\":18446744073709551615"), std::string::npos);
}

TEST_F(GameProcess, AnUnknownLanguageIsOneWarning) {
    const testsupport::Finished o = Run({"--data-dir", (dir / "data").string(), "--frames", "0", "--lang", "Klingon"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    const std::string all = o.out + o.err;
    std::size_t lines = 0;
    // Counts mentions of the name over both streams, so a second one fails the test even on the
    // same line or in the other stream.
    for (std::size_t at = all.find("Klingon"); at != std::string::npos; at = all.find("Klingon", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << all;
}

// One edit to a resource file. A non-empty `from` has to occur in that file, because replace
// throws when find returns npos; only its first occurrence is changed.
struct Damage {
    const char* file;  // under the resource folder
    const char* from;  // replaced text, or "" to replace the whole file
    const char* to;
    const char* says;  // part of the log lines
};

class DamagedResources : public GameProcess, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedResources, EndTheLaunchWithExitOne) {
    // The game's files hard-linked (it refuses symbolic links that lead out of its folder); the damaged file
    // becomes a copy of its own, so the game's resources stay untouched.
    const fs::path root = dir / "resources";
    // The comma expression runs the copy and then tests ec. Hard links can't cross file systems,
    // so when the temporary folder is on another one, the partial tree is removed and the files
    // are copied in full.
    if (std::error_code ec; fs::copy(HOPLARK_RESOURCE_DIR, root, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec), ec) {
        fs::remove_all(root);
        fs::copy(HOPLARK_RESOURCE_DIR, root, fs::copy_options::recursive);
    }
    const fs::path damaged = root / GetParam().file;
    // A hard link shares its contents with the original, so writing through it would change the
    // game's own file. Removing it drops only this name, and the copy that follows is independent.
    fs::remove(damaged);
    fs::copy_file(fs::path(HOPLARK_RESOURCE_DIR) / GetParam().file, damaged);
    std::string text = testsupport::GameProcess::Read(damaged);
    if (*GetParam().from) text.replace(text.find(GetParam().from), std::string(GetParam().from).size(), GetParam().to);
    else text = GetParam().to;
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << text;

    // The time limit gives the launch an end if the damage goes unnoticed, and the fixed seed
    // keeps the runs alike.
    const testsupport::Finished o = Run({"--data-dir", (dir / "data").string(), "--resources", root.string(), "--seconds", "60",
                           "--seed", "1"});
    EXPECT_EQ(o.exitCode, 1) << o.out << o.err;
    // The two streams carry different parts: stderr says that the start failed, while the exact
    // reason is looked for in the log on stdout.
    EXPECT_NE(o.err.find("hoplark: cannot start: "), std::string::npos) << o.err;
    EXPECT_NE(o.out.find(GetParam().says), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("terminate"), std::string::npos);
}

// The expected text names the place where the damage is noticed, which may be another file: a
// broken World.json is reported by Scenes/Main.json, whose "prefab" refers to it. Some cases break
// the JSON syntax, others keep it valid but of the wrong type.
INSTANTIATE_TEST_SUITE_P(
    Launch, DamagedResources,
    ::testing::Values(Damage{"Scenes/Splash.json", "\"name\": \"Splash\"", "\"name\": 7",
                             "Scenes/Splash.json: \"name\" wants a string"},
                      Damage{"Scenes/Splash.json", "", "[]", "Scenes/Splash.json: a template must be a JSON object"},
                      Damage{"Prefabs/UI/Canvas.json", "", "null", "Canvas.json: a template must be a JSON object"},
                      Damage{"Prefabs/TD/World.json", "", "[]", "Scenes/Main.json: Main: \"prefab\": missing template"},
                      Damage{"Scenes/Main.json", "{\"type\": \"KSDataManager\"}", "null",
                             "Scenes/Main.json: Main/Managers/Data: components[0] must be an object"},
                      Damage{"Prefabs/TD/Obs Line.json", "", "{", "Bad JSON in"}));

}  // namespace
