// The shared board on a real redis-server that the test starts on a free loopback port: greater-only
// reports, ranks and the weekly top list of several players, what a hostile server can put in front
// of the player, the weekly key's expiry, and a server killed in the middle of a run.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../game/spine_fixture.h"
#include "../support/redis_server.h"
#include "platform/local/game_service/redis_service.h"

namespace game::test {
namespace {

using hl::gameservice::RedisGameService;
using Score = hl::LeaderboardScore;

class RedisBoard : public SpineTest {
protected:
    void SetUp() override {
        SpineTest::SetUp();
        hl::Resources::SetRoot(HOPLARK_RESOURCE_DIR);
        // A skip in SetUp also keeps the test body from running, so the tests may use `server`
        // without checking it.
        if (!testsupport::HaveRedisServer()) GTEST_SKIP() << "redis-server is not installed (scripts/packages.txt)";
        // Each test gets its own server process.
        server = std::make_unique<testsupport::RedisServer>();
        ASSERT_TRUE(server->ok());
    }
    std::unique_ptr<RedisGameService> Player(const std::string& id, const std::string& alias) {
        hl::redis::Endpoint e;
        e.port = server->port();
        auto p = std::make_unique<RedisGameService>(e, id, alias);
        // Short delays keep the outage test quick. The reply timeout is well below the limit that
        // Wait gives to Drain, so a lost reply turns into a failed call before the wait itself
        // gives up.
        p->connection().retryDelay = std::chrono::milliseconds(100);
        p->connection().replyTimeout = std::chrono::milliseconds(1000);
        bool ok = false;
        p->Authenticate([&](bool s, const std::string&) { ok = s; });
        // The callback refers to the local `ok`, so it has to run before this function returns.
        Wait(*p);
        EXPECT_TRUE(ok);
        return p;
    }
    static void Wait(RedisGameService& p) { EXPECT_TRUE(p.Drain(3000)); }
    // "Now" by the server's clock, which decides the week.
    hl::DateTime ServerNow() const {
        // TIME answers with seconds and microseconds; the script returns the first of the two, as
        // Lua counts from 1. The final "0" tells EVAL that no keys follow.
        const std::string seconds = server->Run({"EVAL", "return redis.call('TIME')[1]", "0"});
        return hl::DateTime::MinDateTime1970().AddSeconds(std::stod(seconds));
    }
    int LinesWith(std::string_view part) const {
        int n = 0;
        // Counts lines, not occurrences: a line that holds the text twice adds one.
        for (const auto& l : sink->lines) n += l.find(part) != std::string::npos;
        return n;
    }
    struct Loaded {
        std::vector<Score> top;
        std::optional<Score> own;
        std::string error;
    };
    static Loaded Load(RedisGameService& p, hl::LeaderboardTimeScope scope, int n) {
        Loaded out;
        p.LoadScores({"skylet.score", n, scope}, [&](const auto& t, const auto& o, const std::string& e) {
            out.top = t;
            out.own = o;
            out.error = e;
        });
        Wait(p);
        return out;
    }
    std::unique_ptr<testsupport::RedisServer> server;
};

TEST_F(RedisBoard, PlayersSeeEachOtherAndOnlyBetterScoresCount) {
    auto a = Player("aaaa", "Ann");
    auto b = Player("bbbb", "Bob");
    a->ReportScore("skylet.score", 500, nullptr);
    b->ReportScore("skylet.score", 700, nullptr);
    a->ReportScore("skylet.score", 300, nullptr);  // lower: the 500 stays
    // Each player has a connection of its own, so both must be drained before either reads the
    // board.
    Wait(*a);
    Wait(*b);
    // One report goes to both boards, so the same two rows are expected in each.
    for (auto scope : {hl::LeaderboardTimeScope::AllTime, hl::LeaderboardTimeScope::Week}) {
        const Loaded seen = Load(*a, scope, 4);
        ASSERT_EQ(seen.top.size(), 2u);
        EXPECT_EQ(seen.top[0].alias, "Bob");
        EXPECT_EQ(seen.top[0].value, 700);
        EXPECT_EQ(seen.top[0].rank, 1);
        EXPECT_EQ(seen.top[1].userId, "aaaa");
        EXPECT_EQ(seen.top[1].value, 500);
        ASSERT_TRUE(seen.own);
        EXPECT_EQ(seen.own->rank, 2);
    }
    const std::string week = RedisGameService::WeekKeyOf("skylet.score", ServerNow());
    const long ttl = std::stol(server->Run({"TTL", week}));
    // The bounds are 604790 and 1209600 seconds; the 10 seconds of slack cover the time the test
    // itself takes.
    EXPECT_GT(ttl, 7 * 86400 - 10) << "the week's key outlives the week by a margin";
    EXPECT_LE(ttl, 14 * 86400);
    // Redis answers -1 for a key that exists and has no expiry, so the all-time board is kept for
    // good.
    EXPECT_EQ(server->Run({"TTL", RedisGameService::AllTimeKey("skylet.score")}), "-1");
}

TEST_F(RedisBoard, WhatAHostileServerHoldsIsCleanedOrLeftOut) {
    auto a = Player("aaaa", "Ann");
    const std::string all = RedisGameService::AllTimeKey("skylet.score");
    // These entries are written straight to the server, past any check a client makes. From the
    // top the board reads inf, 1e30, 900, 100, 2.5, -5, so "evil" is third even though it is the
    // first one shown.
    server->Run({"ZADD", all, "-5", "neg"});
    server->Run({"ZADD", all, "+inf", "inf"});
    server->Run({"ZADD", all, "1e30", "huge"});
    server->Run({"ZADD", all, "2.5", "half"});
    server->Run({"ZADD", all, "900", "evil"});
    // Once the override and the escape byte are dropped, "evil[2J" is 7 characters and 25 of the
    // 40 x fill the limit of 32. The invalid last byte lies beyond the cut.
    std::string evil = "\xE2\x80\xAE" "evil\x1b[2J";
    for (int i = 0; i < 40; ++i) evil += "x";
    evil += "\xFF";
    server->Run({"HSET", std::string(RedisGameService::AliasesKey), "evil", evil});
    a->ReportScore("skylet.score", 100, nullptr);
    Wait(*a);
    const Loaded seen = Load(*a, hl::LeaderboardTimeScope::AllTime, 10);
    ASSERT_EQ(seen.top.size(), 2u);
    EXPECT_EQ(seen.top[0].userId, "evil");
    EXPECT_EQ(seen.top[0].rank, 3) << "places count the entries left out";
    EXPECT_EQ(seen.top[0].alias, "evil[2J" + std::string(25, 'x'));
    EXPECT_EQ(seen.top[1].userId, "aaaa");
    int warnings = 0;
    for (const auto& l : sink->lines) warnings += l.find("not a whole number") != std::string::npos;
    // Several entries are left out here, but they share one line in the log.
    EXPECT_EQ(warnings, 1);
}

TEST_F(RedisBoard, AchievementProgressOnlyRises) {
    auto a = Player("aaaa", "Ann");
    auto ach = a->CreateAchievement("skylet.100times");
    ach->percentCompleted = 60;
    a->ReportProgress(ach, nullptr);
    // Both reports are sent before the wait, so the server has to keep the higher one, whatever
    // arrives last.
    ach->percentCompleted = 20;
    a->ReportProgress(ach, nullptr);
    Wait(*a);
    EXPECT_EQ(server->Run({"HGET", "hoplark:ach:aaaa", "skylet.100times"}), "60");
    std::vector<std::shared_ptr<hl::Achievement>> loaded;
    a->LoadAchievements([&](const auto& l, const std::string&) { loaded = *l; });
    Wait(*a);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_DOUBLE_EQ(loaded[0]->percentCompleted, 60);
}

TEST_F(RedisBoard, AServerKilledMidRunFailsCallsUntilItComesBack) {
    auto a = Player("aaaa", "Ann");
    // Kept for the restart: the client goes on trying the same endpoint, so the new server has to
    // listen on the same port.
    const int port = server->port();
    server->Stop();
    // Starts as true, so that false below proves the callback ran and was told of the failure.
    bool reported = true;
    std::string error;
    a->ReportScore("skylet.score", 400, [&](bool ok, const std::string& e) {
        reported = ok;
        error = e;
    });
    Wait(*a);
    EXPECT_FALSE(reported);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(a->isSignedIn());
    std::string why;
    a->Authenticate([&](bool, const std::string& e) { why = e; });
    Wait(*a);
    EXPECT_EQ(why.rfind("the server ", 0), 0u) << "the reason names its subject: " << why;
    // Reading fails in the same way: the call completes with an error and does not hang.
    const Loaded down = Load(*a, hl::LeaderboardTimeScope::AllTime, 1);
    EXPECT_FALSE(down.error.empty());

    // Back: the service signs in again by itself, so later scores are not dropped until someone opens
    // the boards.
    server = std::make_unique<testsupport::RedisServer>(port);
    ASSERT_TRUE(server->ok());
    // Only Tick is called here and no Authenticate, so the sign-in has to come from the service's
    // own retries. The deadline of five seconds turns a service that never returns into a failed
    // check, not an endless loop.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         !a->isSignedIn() && std::chrono::steady_clock::now() < until;) {
        a->Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(a->isSignedIn());
    a->ReportScore("skylet.score", 400, nullptr);
    Wait(*a);
    EXPECT_EQ(server->Run({"ZSCORE", RedisGameService::AllTimeKey("skylet.score"), "aaaa"}), "400");
}

// The verifier files a score under the server's week; a player whose own clock is in another week (set
// by hand, wrong, or a scripted run's) reads that same week.
TEST_F(RedisBoard, TheWeekIsTheServersWhateverThePlayersClock) {
    // Forty days are more than a week, so the player's clock and the server's cannot share a week,
    // on whatever day the test runs. It is set before the player signs in.
    hl::Clock::Set(ServerNow().AddDays(-40));
    auto a = Player("aaaa", "Ann");
    server->Run({"ZADD", RedisGameService::WeekKeyOf("skylet.score", ServerNow()), "640", "bbbb"});
    const Loaded seen = Load(*a, hl::LeaderboardTimeScope::Week, 4);
    ASSERT_EQ(seen.top.size(), 1u) << seen.error;
    EXPECT_EQ(seen.top[0].userId, "bbbb");
    a->ReportScore("skylet.score", 500, nullptr);
    Wait(*a);
    EXPECT_EQ(server->Run({"ZSCORE", RedisGameService::WeekKeyOf("skylet.score", ServerNow()), "aaaa"}), "500");
    // The clock is shared by the whole process, so it is given back for the tests that follow.
    hl::Clock::UseSystemClock();
}

// Keys someone made of another type fail every command on them: one line a key, however often it is read.
TEST_F(RedisBoard, KeysOfAnotherTypeAreToldOnceEach) {
    auto a = Player("aaaa", "Ann");
    // With an entry on the board the load has a player whose alias it must look up, which leads it
    // to the damaged key.
    server->Run({"ZADD", RedisGameService::AllTimeKey("skylet.score"), "9", "bbbb"});
    server->Run({"DEL", std::string(RedisGameService::AliasesKey)});
    // A plain string under these names makes hash and sorted-set commands fail with a type error,
    // while the connection itself stays good.
    server->Run({"SET", std::string(RedisGameService::AliasesKey), "x"});
    server->Run({"SET", RedisGameService::WeekKeyOf("skylet.score", ServerNow()), "x"});
    server->Run({"SET", "hoplark:ach:aaaa", "x"});
    for (int i = 0; i < 3; ++i) {
        Load(*a, hl::LeaderboardTimeScope::AllTime, 4);  // the aliases' read fails
        // The weekly board is the damaged key itself, so its load has to report an error to the
        // caller in each round, although the log tells of it once.
        EXPECT_FALSE(Load(*a, hl::LeaderboardTimeScope::Week, 4).error.empty());
        a->LoadAchievements(nullptr);
        Wait(*a);
    }
    EXPECT_EQ(LinesWith("hoplark:lb:aliases on the server is not a hash"), 1);
    EXPECT_EQ(LinesWith(":week:"), 1) << "the weekly board";
    EXPECT_EQ(LinesWith("achievements on the server is not a hash"), 1);
    EXPECT_TRUE(a->isSignedIn()) << "a bad key is not an outage";
}

}  // namespace
}  // namespace game::test
