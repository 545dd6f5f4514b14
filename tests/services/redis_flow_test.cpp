// Two players on one shared board, as the game runs them: two data folders play one short run each
// headless at a player's pace against the same redis-server, then the first plays again. Each sees the
// other in the weekly top four and its own rank on the bar (both in the trace), once a verifier has
// replayed the runs. Their game clocks are in another week than the server's, whose week counts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <fstream>

#include <nlohmann/json.hpp>

#include "../support/redis_server.h"
#include "../support/run_game.h"

namespace {

struct Seen {
    std::size_t weeklyRows = 0;
    std::int64_t ownRank = -1;
    bool reported = false;
};

Seen Read(const std::filesystem::path& trace) {
    Seen s;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || j.value("event", "") != "leaderboard") continue;
        const std::string what = j.value("what", "");
        if (what == "weekly") s.weeklyRows = j["rows"].size();
        if (what == "own") s.ownRank = j.value("rank", -1);
        if (what == "report") s.reported = true;
    }
    return s;
}

TEST(SharedBoardFlow, TwoDataFoldersSeeEachOtherOnOneServer) {
    if (!testsupport::HaveRedisServer()) GTEST_SKIP() << "redis-server is not installed";
    testsupport::RedisServer server;
    ASSERT_TRUE(server.ok());
    std::string pattern = (std::filesystem::temp_directory_path() / "hoplark-shared-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);  // no player's own config file
    {
        std::ofstream script(dir / "run.txt");
        script << "t=3 click Main/UI/Home Panel/Play Btn\n"
                  "t=6.5 tap 540 1100\n"  // one jump, then the fall ends the run
                  "t=16 quit\n";          // the verifier has seconds to answer before the game closes
    }
    testsupport::GameProcess verifier({"--verify-worker", server.url()}, dir / "verifier");
    for (int i = 0; i < 500 && verifier.out().find("taking reports") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto play = [&](const std::string& who, int seed, int round) {
        const auto trace = dir / (who + std::to_string(round) + ".jsonl");
        testsupport::GameProcess game({"--headless", "--data-dir", (dir / who).string(), "--seed", std::to_string(seed),
                                       "--clock", "2026-12-23T10:00:00", "--real-time", "--script", (dir / "run.txt").string(),
                                       "--trace", trace.string(), "--leaderboard", server.url()},
                                      dir / (who + std::to_string(round)));
        EXPECT_EQ(game.Wait(), 0) << game.err();
        return Read(trace);
    };
    const Seen ann1 = play("ann", 11, 1);
    EXPECT_TRUE(ann1.reported);
    EXPECT_EQ(ann1.weeklyRows, 1u);
    const Seen bob = play("bob", 22, 1);
    EXPECT_TRUE(bob.reported);
    EXPECT_EQ(bob.weeklyRows, 2u) << "Bob sees Ann";
    EXPECT_GE(bob.ownRank, 1);
    const Seen ann2 = play("ann", 11, 2);
    EXPECT_EQ(ann2.weeklyRows, 2u) << "Ann sees Bob";
    EXPECT_GE(ann2.ownRank, 1);
    EXPECT_LE(ann2.ownRank, 2);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

namespace {

// An address the game may not contact, or cannot read, is a bad argument: exit 2 and one line why.
TEST(SharedBoardFlow, UnusableAddressesAreRefusedBeforeTheGameStarts) {
    const struct {
        const char* url;
        const char* says;
    } cases[] = {
        {"redis://203.0.113.7:6379", "not a loopback address"},
        {"http://127.0.0.1:6379", "redis://"},
        {"redis://user:secret@127.0.0.1:6379", "config file"},
    };
    const auto dir = std::filesystem::temp_directory_path() / ("hoplark-board-args-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        testsupport::GameProcess game({"--headless", "--data-dir", (dir / "data").string(), "--leaderboard", c.url}, dir / "run");
        EXPECT_EQ(game.Wait(), 2);
        EXPECT_NE(game.err().find(c.says), std::string::npos) << game.err();
        EXPECT_EQ(game.err().find("secret"), std::string::npos) << "the password stays out of the message";
    }
    unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
