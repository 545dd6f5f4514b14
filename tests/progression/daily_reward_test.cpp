// Daily rewards and their reminders: the waits, claiming, shortening by a rewarded video, the
// reminder switches and the permission, bad stored dates, and the countdown texts.
#include "progression_fixture.h"

#include <algorithm>

#include "data/ks_daily_reward_manager.h"
#include "data/ks_grant_ledger.h"
#include "monetisation/ks_ad_format_managers.h"
#include "platform/localization.h"
#include "services/ks_notification_manager.h"

namespace game::test {
namespace {

using R = KSDailyRewardManager;
// The waits are in seconds, so tests can write them as sums: 2 * Day + 12 * Hour is 216000
// seconds.
constexpr double Hour = 3600;
constexpr double Day = 86400;

// At most the two largest units are shown and the rest is cut, not rounded: 3725 seconds is 1h 2m
// 5s and reads "1h 2m", 59.9 stays "59s". A lower unit of zero is still printed, as in "1m 0s",
// and a negative time reads as "0s".
TEST(DailyRewardRules, TimeStrings) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{0, "0s"},        {-5, "0s"},           {45.7f, "45s"},      {59.9f, "59s"},   {60, "1m 0s"},
                 {125, "2m 5s"},   {3599, "59m 59s"},    {3600, "1h 0m"},     {3725, "1h 2m"},  {14340, "3h 59m"},
                 {86399, "23h 59m"}, {86400, "1d 0h"},   {90000, "1d 1h"},    {604800, "7d 0h"}};
    for (const Case& c : cases) EXPECT_EQ(R::TimeString(c.seconds), c.text) << c.seconds;
}

// The countdown runs to 23:59:59 and not to 00:00:00 of the next day, so it never prints 24:00:00:
// from 22:59:30 there are 1 hour and 29 seconds left, and the last second of the day gives zero.
TEST(DailyRewardRules, CountdownToMidnight) {
    EXPECT_EQ(R::TimeToMidnightString(*hl::DateTime::Parse("2026-12-22T22:59:30")), "01:00:29");
    EXPECT_EQ(R::TimeToMidnightString(*hl::DateTime::Parse("2026-12-22T00:00:00")), "23:59:59");
    EXPECT_EQ(R::TimeToMidnightString(*hl::DateTime::Parse("2026-12-22T23:59:59")), "00:00:00");
}

TEST(DailyRewardRules, RemainingTimeNeverBelowZeroAndLongerAfterAClockSetBack) {
    const hl::DateTime start = *hl::DateTime::Parse("2026-12-22T10:00:00");
    EXPECT_FLOAT_EQ(R::RemainingSeconds(14400, start, start), 14400);
    // 14400 - 14340.1 leaves 59.9, so fractions of a second survive here and are cut only when the
    // text is made.
    EXPECT_NEAR(R::RemainingSeconds(14400, start, start.AddSeconds(14340.1)), 59.9f, 0.01f);
    EXPECT_FLOAT_EQ(R::RemainingSeconds(14400, start, start.AddSeconds(14400)), 0);
    EXPECT_FLOAT_EQ(R::RemainingSeconds(14400, start, start.AddDays(30)), 0);
    // A start one hour ahead of now adds that hour to the wait: 14400 + 3600 = 18000. The result
    // has a floor at zero but no ceiling at the full wait.
    EXPECT_FLOAT_EQ(R::RemainingSeconds(14400, start, start.AddSeconds(-3600)), 18000);
    // The valid indexes are 0 to 2; one past either end gives an empty result that must be tested
    // before it is dereferenced.
    EXPECT_FALSE(R::Info(3));
    EXPECT_FALSE(R::Info(-1));
    EXPECT_EQ(R::Info(2)->coins, 300);
}

class DailyRewardTest : public ProgressionTest {
protected:
    // Overwrites the stored start date, so it needs a launch before it, or the launch state would
    // not be there to change. A negative secondsAgo puts the start in the future.
    void StartWaitAgo(int index, double secondsAgo) {
        data()->SetDailyRewardStartDate(index, hl::Clock::Now().AddSeconds(-secondsAgo).ticks);
    }
    // Seconds from now to the fire date of the reminder scheduled at that position. It measures
    // from the clock at the time of the call, and at() throws on a position that was never filled.
    double ScheduledIn(std::size_t which) const {
        return notifications.scheduled.at(which).notification.fireDate.SecondsSince(hl::Clock::Now());
    }
    // Stores the permission only. Unlike GrantNotificationPermission it registers nothing and
    // schedules nothing, so the reminders a test counts come from its own later steps.
    void Allow() { data()->SetNotificationPermissionType(KSNotificationPermissionType::Permission); }
    static KSNotificationManager& reminders() { return *KSNotificationManager::Instance; }
};

TEST_F(DailyRewardTest, FirstLaunchLocksAllThreeFromTheLaunchTime) {
    Launch();
    // 4 hours, 18 hours and 7 days, in seconds.
    const float waits[] = {14400, 64800, 604800};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(R::RemainingSeconds(i), waits[i], 5.0) << i;
        EXPECT_NEAR(hl::DateTime{data()->GetDailyRewardStartDate(i)}.SecondsSince(*hl::DateTime::Parse(Morning)), 0, 5.0);
        // A new player must wait the full time first, so none of the three pays and the coins stay
        // at zero.
        EXPECT_FALSE(R::Claim(i));
    }
    EXPECT_EQ(data()->GetCurrCoin(), 0);
    EXPECT_EQ(notifications.cleared, 1);
    // Three waits are running, but no permission has been given, so the launch plans no reminder.
    EXPECT_TRUE(notifications.scheduled.empty());
}

TEST_F(DailyRewardTest, ClaimAtTenRemindsAtTwoAndReplacesTheEarlierReminder) {
    Launch();
    Allow();
    // The wait is 4 hours, so exactly zero is left: the earliest moment at which the claim is
    // accepted.
    StartWaitAgo(0, 4 * Hour);
    // Stands for the reminder of the wait that is ending. The claim finds it by this stored id and
    // must cancel it before the new id takes its place.
    data()->SetLocalNotificationId(0, "41");
    const hl::DateTime now = hl::Clock::Now();
    ASSERT_TRUE(R::Claim(0));
    EXPECT_EQ(data()->GetCurrCoin(), 50);
    EXPECT_EQ(notifications.cancelled, std::vector<std::string>{"41"});
    ASSERT_EQ(notifications.scheduled.size(), 1u);
    EXPECT_NEAR(notifications.scheduled[0].notification.fireDate.SecondsSince(now), 4 * Hour, 1.0);
    EXPECT_EQ(notifications.scheduled[0].notification.alertTitle, hl::Localization::GetTerm("Daily Reward Noti Title"));
    // The new id has to be stored, since it is the only handle by which a later claim or the
    // switch can cancel this reminder.
    EXPECT_EQ(data()->GetLocalNotificationId(0), notifications.scheduled[0].id);
    EXPECT_NEAR(R::RemainingSeconds(0), 4 * Hour, 1.0);
    EXPECT_FALSE(R::Claim(0));  // the wait starts again
    EXPECT_EQ(data()->GetCurrCoin(), 50);
}

TEST_F(DailyRewardTest, VideoOnRewardTwoWithThreeDaysLeft) {
    Launch();
    Allow();
    StartWaitAgo(2, 4 * Day);
    // What the rewarded-video manager calls after a completed DailyRewardDelay_2 video.
    ASSERT_TRUE(KSADRewardVideoManager::hooks.dailyRewardDelay);
    // Called through the hook and not through ShortenByRewardVideo, so the test also proves that
    // the launch connected the two. Of the 3 days left 12 hours are taken, which leaves 2 days and
    // 12 hours.
    KSADRewardVideoManager::hooks.dailyRewardDelay(2, KSDataManager::DailyRewardAdReduceTime_2, KSDataManager::DailyRewardDelay_2);
    EXPECT_NEAR(R::RemainingSeconds(2), 2 * Day + 12 * Hour, 1.0);
    ASSERT_EQ(notifications.scheduled.size(), 1u);
    EXPECT_NEAR(ScheduledIn(0), 2 * Day + 12 * Hour, 1.0);
    EXPECT_EQ(data()->GetCurrCoin(), 0);  // a shortening pays nothing
}

TEST_F(DailyRewardTest, VideoWithThirtyMinutesLeftMakesItClaimableWithoutReminder) {
    Launch();
    Allow();
    // 30 minutes of the 4 hours are left, less than the video takes off, so the remainder stops at
    // zero. With nothing left to wait for, no reminder is planned.
    StartWaitAgo(0, 3.5 * Hour);
    R::ShortenByRewardVideo(0);
    EXPECT_FLOAT_EQ(R::RemainingSeconds(0), 0);
    EXPECT_TRUE(notifications.scheduled.empty());
    EXPECT_TRUE(R::Claim(0));
}

TEST_F(DailyRewardTest, SwitchOffCancelsAndOnSchedulesForTheTimeLeft) {
    Launch();
    Allow();
    StartWaitAgo(1, 16 * Hour);  // 2 hours left
    R::SetReminderSwitch(1, true);
    ASSERT_EQ(notifications.scheduled.size(), 1u);
    // A copy is kept because the cancellation is checked by this id after the switch goes off.
    const std::string first = notifications.scheduled[0].id;
    R::SetReminderSwitch(1, false);
    EXPECT_FALSE(data()->IsTurnOnDailyRewardDelay(1));
    EXPECT_EQ(notifications.cancelled.back(), first);
    reminders().AddDailyRewardLocalNotificationIfPossible(1, 64800);  // a claim elsewhere: switch is off
    // The fake's list only grows: the cancelled reminder is still in it, so a size of 1 means that
    // nothing was added.
    EXPECT_EQ(notifications.scheduled.size(), 1u);
    R::SetReminderSwitch(1, true);
    ASSERT_EQ(notifications.scheduled.size(), 2u);
    // Position 1 is the second scheduling. It must use the 2 hours left of the wait, not the full
    // 18 hours.
    EXPECT_NEAR(ScheduledIn(1), 2 * Hour, 1.0);
}

TEST_F(DailyRewardTest, WithoutPermissionNothingIsScheduledOrStored) {
    Launch();
    StartWaitAgo(0, 4 * Hour);
    // The claim itself does not depend on the permission; only its reminder is left out.
    ASSERT_TRUE(R::Claim(0));
    R::SetReminderSwitch(1, true);
    EXPECT_TRUE(notifications.scheduled.empty());
    EXPECT_EQ(notifications.registered, 0);
    EXPECT_EQ(data()->GetLocalNotificationId(0), "");
}

TEST_F(DailyRewardTest, PermissionSwitchesEveryReminderOnAndSchedulesTheWaitingOnes) {
    Launch();
    // Switched off beforehand, so the check below shows that granting the permission turns it on
    // again.
    data()->SetTurnOnOffDailyRewardDelay(2, false);
    StartWaitAgo(0, 5 * Hour);  // already claimable: no reminder
    R::GrantNotificationPermission();
    EXPECT_EQ(notifications.registered, 1);
    // Rewards 1 and 2 are still waiting, 18 hours and 7 days from launch, so two reminders are
    // planned.
    EXPECT_EQ(notifications.scheduled.size(), 2u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(data()->IsTurnOnDailyRewardDelay(i));
    EXPECT_EQ(data()->GetLocalNotificationId(0), "");
}

TEST_F(DailyRewardTest, StoredDatesThatAreNoDatesStartNowWithOneWarning) {
    Launch();
    // One value lies before the first possible date, the other a day after 9999-12-31, past the
    // last one.
    for (std::int64_t bad : {std::int64_t{-5}, hl::DateTime::FromCivil(9999, 12, 31).ticks + hl::DateTime::TicksPerDay}) {
        sink->lines.clear();
        data()->SetDailyRewardStartDate(0, bad);
        EXPECT_NEAR(R::RemainingSeconds(0), 14400, 1.0);
        // The second read must give the same full wait without a second warning, because the
        // countdown is read again and again.
        EXPECT_NEAR(R::RemainingSeconds(0), 14400, 1.0);
        EXPECT_EQ(sink->lines.size(), 1u);
    }
    // A start in the future (the clock was set back) is kept and counts down from there.
    sink->lines.clear();
    StartWaitAgo(0, -Hour);
    EXPECT_NEAR(R::RemainingSeconds(0), 5 * Hour, 1.0);
    EXPECT_TRUE(sink->lines.empty());
}

TEST_F(DailyRewardTest, ClaimCutShortAfterPaymentRestartsTheWaitAtLaunch) {
    Launch();
    StartWaitAgo(0, 5 * Hour);
    // Taken before the payment, since the restarted wait must count from the claim and not from
    // the later launch.
    const std::int64_t claimedAt = hl::Clock::Now().ticks;
    // Only the first half of a claim: the coins are paid, but the start date is not yet moved.
    // Quitting here leaves the state of a process that stopped between the two steps.
    ASSERT_TRUE(KSGrantLedger::PayReward(*data(), 0, claimedAt, 50));
    Quit();
    Launch();
    // Still 50: the launch completes the claim by moving the start date and does not pay again.
    EXPECT_EQ(data()->GetCurrCoin(), 50);
    EXPECT_EQ(data()->GetDailyRewardStartDate(0), claimedAt);
    EXPECT_FALSE(R::Claim(0));
}

TEST_F(DailyRewardTest, ClaimCutShortBeforeItsReminderIsRemindedAfterTheLaunchSettlesIt) {
    Launch();
    Allow();
    data()->SetLocalNotificationId(0, "41");  // the reminder of the wait that ran out
    StartWaitAgo(0, 5 * Hour);
    ASSERT_TRUE(KSGrantLedger::PayReward(*data(), 0, hl::Clock::Now().ticks, 50));
    Quit();
    hl::Clock::Advance(Hour);  // the player comes back an hour later
    // Emptied so that only what the second launch schedules is counted.
    notifications.scheduled.clear();
    Launch();
    ASSERT_EQ(notifications.scheduled.size(), 1u);
    // The wait restarts at the claim, an hour before this launch, so 4 - 1 = 3 hours are left.
    EXPECT_NEAR(ScheduledIn(0), 3 * Hour, 2.0);
    EXPECT_EQ(data()->GetLocalNotificationId(0), notifications.scheduled[0].id);
    // Searched for anywhere in the list, as the order of cancellations does not matter here.
    EXPECT_NE(std::find(notifications.cancelled.begin(), notifications.cancelled.end(), "41"),
              notifications.cancelled.end());
}

}  // namespace
}  // namespace game::test
