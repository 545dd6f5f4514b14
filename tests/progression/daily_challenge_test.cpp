// Daily challenges: goals by level and best score, the stored order, rollover at midnight and after a
// clock set back, progress from runs, continues, coins and jumps, success and claiming.
#include "progression_fixture.h"

#include "data/ks_grant_ledger.h"

namespace game::test {
namespace {

using T = KSChallengeType;
using St = KSChallengeState;
using M = KSDailyChallengeManager;

TEST(DailyChallengeRules, GoalsByLevelAndBestScore) {
    // The rows fit these rules. A daily total asks 1000 + 100 * level. A daily best asks 10 more
    // than the best score, held between 100 and 100 * level: at level 5 a best of 120 gives 130
    // and 900 gives 500. Coins ask 5 + level. Continues ask the draw, but at most level + 1, so a
    // draw of 5 gives 4 at level 3. Jumps ask 500 + level * draw: 500 + 10 * 24 = 740.
    struct Case {
        T type;
        // The best of 2147483647 guards the addition of 10, which would overflow an int; level 2
        // must still give 200.
        int level, best, draw, goal;
    } cases[] = {
        {T::ScoreDailyTotal, 1, 0, 0, 1100},       {T::ScoreDailyTotal, 10, 0, 0, 2000},
        {T::ScoreDailyBest, 1, 0, 0, 100},         {T::ScoreDailyBest, 1, 5000, 0, 100},
        {T::ScoreDailyBest, 5, 120, 0, 130},       {T::ScoreDailyBest, 5, 900, 0, 500},
        {T::ScoreDailyBest, 5, 490, 0, 500},       {T::ScoreDailyBest, 2, 2147483647, 0, 200},
        {T::CoinPlayTotal, 1, 0, 0, 6},            {T::CoinPlayTotal, 10, 0, 0, 15},
        {T::ContinueDailyTotal, 1, 0, 3, 2},       {T::ContinueDailyTotal, 1, 0, 5, 2},
        {T::ContinueDailyTotal, 10, 0, 3, 3},      {T::ContinueDailyTotal, 10, 0, 5, 5},
        {T::ContinueDailyTotal, 3, 0, 5, 4},       {T::JumpDailyTotal, 1, 0, 10, 510},
        {T::JumpDailyTotal, 1, 0, 24, 524},        {T::JumpDailyTotal, 10, 0, 10, 600},
        {T::JumpDailyTotal, 10, 0, 24, 740},
    };
    for (const Case& c : cases) {
        int askedMin = -1, askedMax = -1;
        // Takes the place of the random source: it notes the bounds it was asked for and returns
        // the row's fixed number, which makes the goal exact. The bounds stay -1 if no draw is
        // made.
        const M::DrawInclusive draw = [&](int lo, int hi) {
            askedMin = lo;
            askedMax = hi;
            return c.draw;
        };
        SCOPED_TRACE(std::string(ToString(c.type)) + " level " + std::to_string(c.level));
        EXPECT_EQ(M::ComputeGoal(c.type, c.level, c.best, draw), c.goal);
        if (c.type == T::ContinueDailyTotal) {
            EXPECT_EQ(std::make_pair(askedMin, askedMax), std::make_pair(3, 5));
        }
        if (c.type == T::JumpDailyTotal) {
            EXPECT_EQ(std::make_pair(askedMin, askedMax), std::make_pair(10, 24));
        }
    }
}

TEST(DailyChallengeRules, StoredOrder) {
    // The numbers are the enum values, and their order is kept: "4,1" puts jumps first.
    EXPECT_EQ(M::ParseOrder("0,3"), (M::TodayTypes{T::ScoreDailyTotal, T::ContinueDailyTotal}));
    EXPECT_EQ(M::ParseOrder("4,1"), (M::TodayTypes{T::JumpDailyTotal, T::ScoreDailyBest}));
    // These lack or exceed two entries, repeat a kind, fall outside 0 to 4, or carry stray
    // characters. A lenient number parser would read "01x" as 1, so leftovers after the digits
    // have to be refused as well.
    for (const char* bad : {"", "1", "1,", ",1", "1,2,3", "a,1", "5,1", "-1,2", "2,2", " 1,2", "1,2 ", "1;2", "01x,2"})
        EXPECT_FALSE(M::ParseOrder(bad)) << '"' << bad << '"';
}

TEST(DailyChallengeRules, RolloverAtLocalMidnightAndAfterAClockSetBack) {
    const auto day = [](const char* iso) { return M::DayNumber(*hl::DateTime::Parse(iso)); };
    EXPECT_EQ(day("1970-01-01T00:00:00"), 0);
    EXPECT_EQ(day("2026-12-22T23:59:59") + 1, day("2026-12-23T00:00:00"));
    EXPECT_EQ(day("2026-12-22T00:00:00"), day("2026-12-22T23:59:59"));
    const int today = day("2026-12-22T10:00:00");
    EXPECT_TRUE(M::IsDue(std::nullopt, today));
    EXPECT_FALSE(M::IsDue(today, today));
    EXPECT_TRUE(M::IsDue(today - 1, today));
    EXPECT_TRUE(M::IsDue(today - 30, today));
    EXPECT_FALSE(M::IsDue(today + 1, today));  // clock set back: nothing new until the stored day passes
}

TEST_F(ProgressionTest, FirstLaunchDrawsTwoDifferentKindsAndStartsThem) {
    Launch();
    // The draw is random, so the test looks up which kinds came out and checks the others for
    // None.
    const auto kinds = challenges().arrTodayChallengeType();
    EXPECT_NE(kinds[0], kinds[1]);
    int ongoing = 0;
    for (int i = 0; i < ChallengeTypeCount; ++i) {
        const auto t = static_cast<T>(i);
        const bool today = t == kinds[0] || t == kinds[1];
        EXPECT_EQ(challenges().GetChallengeState(t), today ? St::Ongoing : St::None) << ToString(t);
        ongoing += today;
        if (today) {
            EXPECT_EQ(challenges().GetChallengeOngoingValue(t), 0);
            EXPECT_EQ(AnalyticsProgressCount("Start", ToString(t)), 1);
        }
    }
    EXPECT_EQ(ongoing, 2);
    EXPECT_EQ(hl::Preferences::GetInt(M::strDailyChallengeDays, -1), Today());
    EXPECT_TRUE(sink->lines.empty()) << sink->lines.front();
}

TEST_F(ProgressionTest, NextDayRedrawsLosesUnclaimedSuccessAndClockSetBackKeepsToday) {
    StoreChallenges(Today() - 1, T::CoinPlayTotal, T::JumpDailyTotal, St::Success, 6, 6);
    Launch();
    EXPECT_EQ(hl::Preferences::GetInt(M::strDailyChallengeDays, -1), Today());
    int successes = 0;
    // Looks at every kind, because the new draw may pick yesterday's kinds again.
    for (int i = 0; i < ChallengeTypeCount; ++i) successes += challenges().GetChallengeState(static_cast<T>(i)) == St::Success;
    EXPECT_EQ(successes, 0);
    for (T t : challenges().arrTodayChallengeType()) EXPECT_EQ(AnalyticsProgressCount("Start", ToString(t)), 1);
    Quit();

    // A stored day after today is what a clock set back leaves behind. The last two arguments are
    // goal 6 and progress 2; keeping them shows that no new draw took place.
    StoreChallenges(Today() + 1, T::CoinPlayTotal, T::JumpDailyTotal, St::Ongoing, 6, 2);
    Launch();
    EXPECT_EQ(challenges().arrTodayChallengeType(), (M::TodayTypes{T::CoinPlayTotal, T::JumpDailyTotal}));
    EXPECT_EQ(challenges().GetChallengeOngoingValue(T::JumpDailyTotal), 2);
    // Passing midnight while the app runs draws at the next HomeBegin only.
    hl::Clock::Set(*hl::DateTime::Parse("2026-12-24T00:00:01"));
    // Midnight has passed, yet the jump still counts for the stored challenge, from 2 to 3.
    challenges().UpdateJump();
    EXPECT_EQ(challenges().GetChallengeOngoingValue(T::JumpDailyTotal), 3);
    challenges().StartHomeBeginState();
    EXPECT_EQ(hl::Preferences::GetInt(M::strDailyChallengeDays, -1), Today());
}

TEST_F(ProgressionTest, UnusableStoredValuesRedrawWithOneWarning) {
    struct Case {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"same kind twice", [] { hl::Preferences::SetString(M::strDailyChallengeTypeOrder, "2,2"); }},
        {"order not numbers", [] { hl::Preferences::SetString(M::strDailyChallengeTypeOrder, "x"); }},
        {"goal 0", [] { hl::Preferences::SetInt(M::GoalKey(T::CoinPlayTotal), 0); }},
        {"progress below 0", [] { hl::Preferences::SetInt(M::OngoingKey(T::JumpDailyTotal), -4); }},
        {"state outside -1..2", [] { hl::Preferences::SetInt(M::StateKey(T::CoinPlayTotal), 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stores a usable set first, so the single value spoiled next is the sole cause of the
        // redraw.
        StoreChallenges(Today(), T::CoinPlayTotal, T::JumpDailyTotal, St::Ongoing, 6, 1);
        hl::SaveFile::SetDataDirectory(dir);
        c.damage();
        hl::SaveFile::CloseAll();
        // Cleared so that the count below covers this launch alone.
        sink->lines.clear();
        Launch();
        ASSERT_EQ(sink->lines.size(), 1u);
        EXPECT_NE(sink->lines[0].find("drawn again"), std::string::npos) << sink->lines[0];
        for (T t : challenges().arrTodayChallengeType()) {
            EXPECT_EQ(challenges().GetChallengeState(t), St::Ongoing);
            // The new kinds are not known in advance, so the goal is only checked to be usable;
            // progress restarts at 0.
            EXPECT_GE(challenges().GetChallengeGoalValue(t), 1);
            EXPECT_EQ(challenges().GetChallengeOngoingValue(t), 0);
        }
        Quit();
    }
}

TEST_F(ProgressionTest, ContinuedRunCountsItsScoreOnceAndTheContinue) {
    // The goal is far out of reach because progress stops counting once a challenge succeeds.
    StoreChallenges(Today(), T::ScoreDailyTotal, T::ContinueDailyTotal, St::Ongoing, 100000, 0);
    Launch();
    // A run of 300 ...
    data()->SetCurrentScore(300);
    challenges().StartPlayEndState();
    EXPECT_EQ(challenges().GetChallengeOngoingValue(T::ScoreDailyTotal), 300);
    // ... continued once and ending at 500.
    gm()->continueCount = 1;
    // The continue is counted here, from continueCount, so the count has to be set before this
    // call.
    challenges().StartPlayBeginState();
    data()->SetCurrentScore(500);
    // The score already includes the first 300, so only 200 is added; counting both ends in full
    // would give 800.
    challenges().StartPlayEndState();
    EXPECT_EQ(challenges().GetChallengeOngoingValue(T::ScoreDailyTotal), 500);
    EXPECT_EQ(challenges().GetChallengeOngoingValue(T::ContinueDailyTotal), 1);
    EXPECT_EQ(hl::Preferences::GetInt(M::OngoingKey(T::ScoreDailyTotal), -1), 500);
    // A fresh run is no continue.
    gm()->continueCount = 0;
    challenges().StartPlayBeginState();
    EXPECT_EQ(challenges().GetChallengeOngoingValue(T::ContinueDailyTotal), 1);
}

TEST_F(ProgressionTest, BestScoreOfTheDayTakesTheHigherRun) {
    StoreChallenges(Today(), T::ScoreDailyBest, T::JumpDailyTotal, St::Ongoing, 1000, 0);
    Launch();
    // The lower 250 must not replace 400. Adding the runs up would give 1150 and pass the goal of
    // 1000.
    for (int score : {400, 250, 500}) {
        data()->SetCurrentScore(score);
        challenges().StartPlayEndState();
    }
    EXPECT_EQ(challenges().GetChallengeOngoingValue(T::ScoreDailyBest), 500);
}

TEST_F(ProgressionTest, CoinsCountOnlyInPlayAndSuccessIsReportedOnce) {
    StoreChallenges(Today(), T::CoinPlayTotal, T::JumpDailyTotal, St::Ongoing, 6, 0);
    Launch();
    ASSERT_TRUE(RunUntil(KSGameState::Home, 2.0));
    // Ten coins would already pass the goal of 6, so a count made at home could not go unnoticed.
    data()->AddCoin(10, "test");  // at home: not a play's coins
    EXPECT_EQ(challenges().GetChallengeOngoingValue(T::CoinPlayTotal), 0);
    gm()->currGameState = KSGameState::Play;
    // Five coins stop one short of the goal, and the sixth brings success at exactly 6.
    for (int i = 0; i < 5; ++i) data()->AddCoin(1, "test");
    EXPECT_EQ(challenges().GetChallengeState(T::CoinPlayTotal), St::Ongoing);
    data()->AddCoin(1, "test");
    EXPECT_EQ(challenges().GetChallengeState(T::CoinPlayTotal), St::Success);
    data()->AddCoin(1, "test");  // further progress on a success is ignored
    EXPECT_EQ(challenges().GetChallengeOngoingValue(T::CoinPlayTotal), 6);
    EXPECT_EQ(AnalyticsProgressCount("Complete", "CoinPlayTotal"), 1);
    EXPECT_EQ(hl::Preferences::GetInt(M::StateKey(T::CoinPlayTotal), -9), static_cast<int>(St::Success));
    // A new play starts its own count; the day keeps its best play.
    gm()->currGameState = KSGameState::HomeBegin;
    challenges().StartHomeBeginState();
    EXPECT_EQ(challenges().currCoinPlayTotal(), 0);
}

TEST_F(ProgressionTest, JumpsReachTheGoal) {
    StoreChallenges(Today(), T::JumpDailyTotal, T::CoinPlayTotal, St::Ongoing, 3, 0);
    Launch();
    for (int i = 0; i < 3; ++i) challenges().UpdateJump();
    EXPECT_EQ(challenges().GetChallengeState(T::JumpDailyTotal), St::Success);
}

TEST_F(ProgressionTest, ClaimPaysOnceAndStoresEnd) {
    StoreChallenges(Today(), T::JumpDailyTotal, T::CoinPlayTotal, St::Ongoing, 6, 0);
    Launch();
    EXPECT_FALSE(challenges().ClaimChallengeReward(T::JumpDailyTotal));  // not reached yet
    // Forces success although progress is 0 of 6, since only the state is needed for the claim.
    challenges().SetChallengeState(T::JumpDailyTotal, St::Success);
    EXPECT_TRUE(challenges().ClaimChallengeReward(T::JumpDailyTotal));
    EXPECT_FALSE(challenges().ClaimChallengeReward(T::JumpDailyTotal));
    EXPECT_EQ(data()->GetCurrCoin(), 100);
    EXPECT_EQ(challenges().GetChallengeState(T::JumpDailyTotal), St::End);
    // The grant record is needed only between payment and the stored End state, so a finished
    // claim leaves none.
    EXPECT_TRUE(data()->GetGrantRecord(KSGrantLedger::ChallengeGrantKey(T::JumpDailyTotal)).empty());
    Quit();
    Launch();
    // The relaunch must neither pay again nor reopen the challenge.
    EXPECT_EQ(data()->GetCurrCoin(), 100);
    EXPECT_EQ(challenges().GetChallengeState(T::JumpDailyTotal), St::End);
}

TEST_F(ProgressionTest, ClaimCutShortAfterPaymentIsFinishedAtLaunch) {
    StoreChallenges(Today(), T::JumpDailyTotal, T::CoinPlayTotal, St::Success, 6, 6);
    Launch();
    // The process stops right after the coins and the grant record were written.
    ASSERT_TRUE(KSGrantLedger::PayChallenge(*data(), T::JumpDailyTotal, Today(), 100));
    // At this point the coins and the record are stored but the challenge still stands at Success.
    // The next launch has to find the record and move the state to End without paying, so the
    // coins stay at 100 and not 200.
    Quit();
    Launch();
    EXPECT_EQ(data()->GetCurrCoin(), 100);
    EXPECT_EQ(challenges().GetChallengeState(T::JumpDailyTotal), St::End);
    EXPECT_FALSE(challenges().ClaimChallengeReward(T::JumpDailyTotal));
    EXPECT_TRUE(data()->GetGrantRecord(KSGrantLedger::ChallengeGrantKey(T::JumpDailyTotal)).empty());
}

}  // namespace
}  // namespace game::test
