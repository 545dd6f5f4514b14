// Leaderboards and achievements: the two-step load into the player data, rank clamping, the weekly
// top four, the achievement progress rules, reports dropped while the service is away, sign-out;
// then the embedded service on its SQLite file and the cleaning of what a server sends.
#include <gtest/gtest.h>

#include "../game/spine_fixture.h"
#include "fake_services.h"
#include "platform/local/game_service/embedded_service.h"
#include "platform/local/game_service/service_common.h"
#include "services/ks_game_service_manager.h"
#include "ui/ks_ui_navi.h"

namespace game::test {
namespace {

using Score = hl::LeaderboardScore;

class GameServiceRules : public SpineTest {
protected:
    void SetUp() override {
        SpineTest::SetUp();
        // The fake has to be in place before Launch, as the game signs in while starting. The
        // Flush then answers the sign-in and the loads that follow, so tests begin signed in with
        // an empty board.
        hl::GameServices::SetCurrent(&fake);
        Launch();
        fake.Flush();
    }
    void TearDown() override {
        // The game is taken down while the fake is still current. The pointer is cleared
        // afterwards, before the fake, a member of this fixture, is destroyed.
        SpineTest::TearDown();
        hl::GameServices::SetCurrent(nullptr);
    }
    KSGameServiceManager& gs() { return *KSGameServiceManager::Instance; }
    int barRank() { return KSUINaviContainer::Instance->rankContainer()->lastRank; }
    std::string barChange() {
        auto* t = KSUINaviContainer::Instance->rankContainer()->addRankText;
        return t ? t->GetText() : "";
    }
    FakeGameService fake;
};

TEST_F(GameServiceRules, SignInLoadsOwnEntryThenWeeklyTopFour) {
    // The fake has no scores prepared, so the start leaves just the load of the player's own
    // entry; the weekly one would follow only after an answer with scores.
    ASSERT_EQ(fake.loads.size(), 1u);
    EXPECT_EQ(fake.loads[0].maxResults, 1);
    EXPECT_EQ(fake.loads[0].timeScope, hl::LeaderboardTimeScope::AllTime);
    EXPECT_EQ(fake.loads[0].boardId, "skylet.score");
    EXPECT_FALSE(gs().isLoadingLeaderboardData) << "no scores: the chain stops";
    EXPECT_TRUE(sink->lines.empty()) << "an empty board is no fault";
    // The handler is called directly, which tests a failed answer without a new request. It has to
    // log the error and must not go on to the weekly load.
    gs().OnLoadGlobalTopScoresFinished({}, std::nullopt, "offline");
    EXPECT_TRUE(Logged("Error. OnLoadGlobalTopScoresFinished :offline"));
    EXPECT_EQ(fake.loads.size(), 1u);
}

TEST_F(GameServiceRules, OwnEntryRankIsClampedButTheBarGetsItWhole) {
    gs().OnLoadGlobalTopScoresFinished({{"me", "Lark", 999500, 400}}, Score{"me", "Lark", 999500, 400}, "");
    // Drops the load that the first answer started, so that the count below covers the second
    // answer alone.
    fake.loads.resize(1);
    const Score own{"me", "Lark", 1234567, 500};
    gs().OnLoadGlobalTopScoresFinished({own}, own, "");
    EXPECT_EQ(data()->leaderboardLocalUserDataAllTime.rank, 999999);
    EXPECT_EQ(data()->leaderboardLocalUserDataAllTime.score, 500);
    // The bar measures the fall from the whole rank (234567 places), not from the stored 999999 (499).
    EXPECT_EQ(barChange(), "999+");
    // The player's best score is taken from the board as well: 500 came only from the answer, not
    // from a played game.
    EXPECT_EQ(data()->GetBestScore(), 500);
    ASSERT_EQ(fake.loads.size(), 2u);
    EXPECT_EQ(fake.loads[1].maxResults, 4);
    EXPECT_EQ(fake.loads[1].timeScope, hl::LeaderboardTimeScope::Week);
    // The weekly request has not been flushed, so the load as a whole still counts as running.
    EXPECT_TRUE(gs().isLoadingLeaderboardData);
}

TEST_F(GameServiceRules, EqualScoreRefreshesTheEntryLowerDoesNot) {
    gs().OnLoadGlobalTopScoresFinished({{"me", "Old", 50, 500}}, Score{"me", "Old", 50, 500}, "");
    // An equal score is enough to replace the entry, so a changed name or rank gets through: 500
    // against 500 moves the rank from 50 to 40. The 499 below is ignored although its rank of 10
    // is better.
    gs().OnLoadGlobalTopScoresFinished({{"me", "New", 40, 500}}, Score{"me", "New", 40, 500}, "");
    EXPECT_EQ(data()->leaderboardLocalUserDataAllTime.userName, "New");
    EXPECT_EQ(data()->leaderboardLocalUserDataAllTime.rank, 40);
    gs().OnLoadGlobalTopScoresFinished({{"me", "Low", 10, 499}}, Score{"me", "Low", 10, 499}, "");
    EXPECT_EQ(data()->leaderboardLocalUserDataAllTime.userName, "New");
    EXPECT_EQ(barRank(), 40);
}

TEST_F(GameServiceRules, WeeklyListKeepsAtMostFourInOrder) {
    struct Case {
        int received;
        std::size_t kept;
    };
    // The sizes go up and down, which shows that an answer replaces the list instead of adding to
    // it: after 7 received and 4 kept, the next answer leaves 2. The last case leaves one entry,
    // which the check after the loop relies on.
    for (const Case c : {Case{7, 4}, Case{2, 2}, Case{4, 4}, Case{1, 1}}) {
        std::vector<Score> scores;
        for (int i = 0; i < c.received; ++i) scores.push_back({"p" + std::to_string(i), "P", i + 1, 1000 - i});
        // The weekly list has the same ceiling as the player's own entry, so 2000000 is stored as
        // 999999.
        if (c.received) scores[0].rank = 2000000;
        gs().OnLoadWeeklyTopScoresFinished(scores, std::nullopt, "");
        const auto& weekly = data()->lLeaderboardGlobalTopUserDataWeekly;
        ASSERT_EQ(weekly.size(), c.kept) << c.received;
        EXPECT_EQ(weekly[0].userId, "p0");
        EXPECT_EQ(weekly[0].rank, 999999);
        // With 7 received the last one kept is p3: the first four stay, in the order they came.
        EXPECT_EQ(weekly.back().userId, "p" + std::to_string(c.kept - 1));
    }
    gs().OnLoadWeeklyTopScoresFinished({}, std::nullopt, "");
    EXPECT_EQ(data()->lLeaderboardGlobalTopUserDataWeekly.size(), 1u) << "an empty answer keeps the list";
}

TEST_F(GameServiceRules, AchievementProgressTable) {
    fake.signedIn = true;
    struct Case {
        std::function<void(KSGameServiceManager&)> call;
        std::string id;  // empty: nothing reported
        double percent;
    };
    // The cases run in order on one manager and are not independent: an achievement completed by
    // one case stays completed for the later ones. Percentages are count over goal, capped at 100:
    // 15 patterns give 50, 5 flags give 10, and 250 plays give 100. Jumps have no partial
    // progress, so 99 report nothing and 100 report 100.
    const std::vector<Case> cases = {
        {[](auto& m) { m.SubmitAchievementPlayCount(57); }, "skylet.100times", 57},
        {[](auto& m) { m.SubmitAchievementPlayCount(250); }, "skylet.100times", 100},
        {[](auto& m) { m.SubmitAchievementPatternUnlock(15); }, "skylet.character.pattern", 50},
        {[](auto& m) { m.SubmitAchievementFlagUnlock(5); }, "skylet.character.flag", 10},
        {[](auto& m) { m.SubmitAchievementTailUnlock(20); }, "skylet.character.tail", 100},
        {[](auto& m) { m.SubmitAchievementMonsterUnlock(3); }, "skylet.character.monster", 25},  // of 12
        {[](auto& m) { m.SubmitAchievementMonsterUnlock(12); }, "skylet.character.monster", 100},
        {[](auto& m) { m.SubmitAchievementMonsterUnlock(12); }, "", 0},  // completed: not again
        {[](auto& m) { m.SubmitAchievementJumps(99); }, "", 0},
        {[](auto& m) { m.SubmitAchievementJumps(100); }, "skylet.100jumps", 100},
        {[](auto& m) { m.SubmitAchievementJumps(140); }, "", 0},  // completed now: not again
        {[](auto& m) { m.SubmitAchievementTailUnlock(21); }, "", 0},  // completed: not again
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Cleared before each call, so the checks below see the reports of this case alone.
        fake.progressReports.clear();
        cases[i].call(gs());
        if (cases[i].id.empty()) {
            EXPECT_TRUE(fake.progressReports.empty()) << "case " << i;
            continue;
        }
        ASSERT_EQ(fake.progressReports.size(), 1u) << "case " << i;
        EXPECT_EQ(fake.progressReports[0].first, cases[i].id);
        EXPECT_DOUBLE_EQ(fake.progressReports[0].second, cases[i].percent) << "case " << i;
    }
}

TEST_F(GameServiceRules, AchievementsLoadedAsCompletedAreNotReported) {
    fake.signedIn = true;
    // The entry with an empty id must be left out of the dictionary, while the completed one must
    // be remembered.
    fake.held = {std::make_shared<hl::Achievement>(hl::Achievement{"skylet.100times", true, 100}),
                 std::make_shared<hl::Achievement>(hl::Achievement{"", true, 100})};
    // A second sign-in is needed because the start loaded the achievements while `held` was still
    // empty. The list is read during the Flush.
    gs().SignIn();
    fake.Flush();
    EXPECT_EQ(gs().dicAchievement.count(""), 0u);
    // 300 plays would be 100 percent, but the loaded entry is already completed, so nothing is
    // sent.
    gs().SubmitAchievementPlayCount(300);
    EXPECT_TRUE(fake.progressReports.empty());
}

TEST_F(GameServiceRules, ReportsWhileAwayAreDroppedAndButtonsSignInAgain) {
    fake.signedIn = false;
    fake.available = false;
    // These three values would each be reported if the player were signed in, so the empty lists
    // below come from the missing session and not from the numbers.
    gs().ReportScore(1200);
    gs().SubmitAchievementJumps(150);
    gs().SubmitAchievementPlayCount(3);
    EXPECT_TRUE(fake.scoreReports.empty());
    EXPECT_TRUE(fake.progressReports.empty());
    gs().SubmitAchievementPatternUnlock(3);  // unlocks go out regardless
    EXPECT_EQ(fake.progressReports.size(), 1u);
    // The sign-in at the start has been counted already, so the buttons are measured against it.
    // Each asks for one new sign-in and opens nothing.
    const int before = fake.authCalls;
    gs().ShowLeaderboardScore();
    gs().ShowAchievements();
    EXPECT_EQ(fake.authCalls, before + 2);
    EXPECT_EQ(fake.leaderboardShows + fake.achievementShows, 0);
}

TEST_F(GameServiceRules, ReportRefreshesUnlessALoadIsInFlight) {
    fake.signedIn = true;
    // The load from the start is in the list too, so the test counts from here.
    const std::size_t loads = fake.loads.size();
    gs().ReportScore(800);
    fake.Flush();
    EXPECT_EQ(fake.scoreReports, std::vector<std::int64_t>{800});
    EXPECT_EQ(fake.loads.size(), loads + 1);
    // Set by hand to stand for a load that has not been answered. The report still goes through
    // its completion in the Flush, but must not start a second load beside the first.
    gs().isLoadingLeaderboardData = true;
    gs().ReportScore(900);
    fake.Flush();
    EXPECT_EQ(fake.loads.size(), loads + 1);
}

TEST_F(GameServiceRules, SignOutForgetsTheBoards) {
    gs().OnLoadGlobalTopScoresFinished({{"me", "Lark", 3, 500}}, Score{"me", "Lark", 3, 500}, "");
    gs().OnLoadWeeklyTopScoresFinished({{"me", "Lark", 1, 500}}, std::nullopt, "");
    gs().SignOut();
    // The boards are cleared when the sign-out completes, so the answer has to be delivered before
    // the checks.
    fake.Flush();
    EXPECT_EQ(data()->leaderboardLocalUserDataAllTime, data()->emptyLeaderboardUserData);
    EXPECT_TRUE(data()->lLeaderboardGlobalTopUserDataWeekly.empty());
    EXPECT_EQ(barRank(), 999999) << "no rank shows as the bar's placeholder";
}

// ---- the embedded service ----

class EmbeddedBoard : public SpineTest {
protected:
    template <typename F>
    void Wait(F&& pending) {
        for (int i = 0; i < 10 && !pending(); ++i) service.Tick();
    }
    hl::gameservice::EmbeddedGameService service;
};

TEST_F(EmbeddedBoard, KeepsTheBestAndRanksTheLocalPlayer) {
    // The clock is fixed before anything is reported, because the weekly board depends on the
    // current date. This day belongs to the week of Sunday 2026-12-20.
    hl::Clock::Set(*hl::DateTime::Parse("2026-12-23T10:00:00"));  // a Wednesday
    bool signedIn = false;
    service.Authenticate([&](bool ok, const std::string&) { signedIn = ok; });
    EXPECT_FALSE(signedIn) << "completions wait for the frame loop";
    service.Tick();
    ASSERT_TRUE(signedIn);
    const std::string alias = service.localAlias();
    EXPECT_EQ(alias.rfind("Lark ", 0), 0u);
    // The best score comes in the middle, so neither the first nor the last report may win. The
    // three reports make a single row for the player, as the size check below shows.
    for (std::int64_t s : {300, 700, 500}) service.ReportScore("skylet.score", s, nullptr);
    service.ReportScore("skylet.score", -5, [](bool ok, const std::string&) { EXPECT_FALSE(ok); });
    std::optional<Score> own;
    std::vector<Score> top;
    // The callback writes to locals of the test, so `top` and `own` hold the answer only after the
    // Tick below.
    service.LoadScores({"skylet.score", 4, hl::LeaderboardTimeScope::Week}, [&](const auto& t, const auto& o, const auto&) {
        top = t;
        own = o;
    });
    service.Tick();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->value, 700);
    EXPECT_EQ(own->rank, 1);
    EXPECT_EQ(own->alias, alias);
    ASSERT_EQ(top.size(), 1u);

    // A new week starts on Sunday: this week's board is empty, the all-time one keeps 700.
    hl::Clock::Set(*hl::DateTime::Parse("2026-12-27T00:00:01"));
    service.LoadScores({"skylet.score", 4, hl::LeaderboardTimeScope::Week}, [&](const auto& t, const auto& o, const auto&) {
        top = t;
        own = o;
    });
    service.Tick();
    EXPECT_TRUE(top.empty());
    EXPECT_FALSE(own);
    service.LoadScores({"skylet.score", 1, hl::LeaderboardTimeScope::AllTime},
                       [&](const auto&, const auto& o, const auto&) { own = o; });
    service.Tick();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->value, 700);

    // The right-to-left override between the two halves is removed, so names set on this device go
    // through a cleaning as well.
    ASSERT_TRUE(service.SetLocalAlias("New\u202Ename"));
    EXPECT_EQ(service.localAlias(), "Newname");
}

TEST_F(EmbeddedBoard, AchievementProgressNeverGoesBack) {
    service.Authenticate(nullptr);
    service.Tick();
    // Only known achievements can be created; an unknown id gives a null pointer.
    EXPECT_EQ(service.CreateAchievement("skylet.unknown"), nullptr);
    auto a = service.CreateAchievement("skylet.100times");
    ASSERT_TRUE(a);
    a->percentCompleted = 40;
    service.ReportProgress(a, nullptr);
    // The same object is reported again with a lower value. The stored progress stays at 40,
    // whatever the caller's object says.
    a->percentCompleted = 20;
    service.ReportProgress(a, nullptr);
    std::vector<std::shared_ptr<hl::Achievement>> loaded;
    service.LoadAchievements([&](const auto& list, const std::string&) { loaded = *list; });
    service.Tick();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_DOUBLE_EQ(loaded[0]->percentCompleted, 40);
    EXPECT_FALSE(loaded[0]->completed);
    // Reaching 100 also sets `completed` on the caller's own object, not just in the stored
    // progress.
    a->percentCompleted = 100;
    service.ReportProgress(a, nullptr);
    service.Tick();
    EXPECT_TRUE(a->completed);
}

TEST(GameServiceText, WeeksStartOnSunday) {
    struct Case {
        const char* when;
        const char* week;
    };
    // The key is the date of the Sunday on or before the day. A Saturday one second before
    // midnight still belongs to 2026-12-13, a week can begin in the previous year, and 1970-01-01,
    // a Thursday, goes back to a Sunday before the epoch, so day counts must round down there.
    for (const Case c : {Case{"2026-12-20T00:00:00", "2026-12-20"}, Case{"2026-12-19T23:59:59", "2026-12-13"},
                         Case{"2026-12-26T23:59:59", "2026-12-20"}, Case{"2027-01-01T12:00:00", "2026-12-27"},
                         Case{"1970-01-01T00:00:00", "1969-12-28"}})
        EXPECT_EQ(hl::gameservice::WeekKey(*hl::DateTime::Parse(c.when)), c.week) << c.when;
}

TEST(GameServiceText, AliasesFromOutsideAreCleaned) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string longName(40, 'a');
    std::string korean;
    // Each of these characters takes three bytes, so 40 of them are 120 bytes and the limit of 32
    // characters leaves 96. A limit in bytes would keep fewer and could split one.
    for (int i = 0; i < 40; ++i) korean += "\xED\x95\x9C";  // 한
    // Each invalid byte becomes its own replacement character, so a sequence cut after two bytes
    // gives two. Only the escape byte of a colour code is dropped and "[31m" stays as plain text.
    // Some literals are split because a hex escape would otherwise take in the following letter b.
    const std::vector<Case> cases = {
        {"Lark", "Lark"},
        {longName, std::string(32, 'a')},
        {korean, korean.substr(0, 32 * 3)},              // code points, not bytes
        {"bad\xFF" "byte", "bad\xEF\xBF\xBD" "byte"},      // invalid UTF-8 replaced
        {"cut\xE2\x82", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},    // a sequence cut short
        {"over\xC0\xAF", "over\xEF\xBF\xBD\xEF\xBF\xBD"},  // an overlong slash
        {"a\nb\tc\x1b[31m", "abc[31m"},                   // controls
        {"\xE2\x80\xAEreversed", "reversed"},             // right-to-left override
        {"x\xE2\x81\xA6y\xE2\x81\xA9", "xy"},             // isolates
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(hl::SanitiseAlias(c.in), c.out) << c.in;
}

TEST(GameServiceText, ScoresFromOutsideMustBeWholeAndInRange) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // Decimal and exponent forms count when their value is whole: 1.5e3 is 1500, while 2.5 is
    // refused. The largest 64-bit value must come back exactly, which a detour through a double
    // would not give, since that rounds it up to one more. That next value is refused, not
    // clamped.
    for (const Case c : {Case{"0", 0}, Case{"1234", 1234}, Case{"9223372036854775807", INT64_MAX},
                         Case{"1200.0", 1200}, Case{"1.5e3", 1500}, Case{"-1", std::nullopt},
                         Case{"9223372036854775808", std::nullopt}, Case{"1e30", std::nullopt},
                         Case{"inf", std::nullopt}, Case{"nan", std::nullopt}, Case{"12abc", std::nullopt},
                         Case{"", std::nullopt}, Case{"2.5", std::nullopt}})
        EXPECT_EQ(hl::ParseScore(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace game::test
