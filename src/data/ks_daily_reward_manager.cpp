/*
 * Works out waiting times for the timed coin rewards, pays those that are ready, and keeps their
 * reminder notifications in step. Info supplies the fixed figures for an index, while the start
 * time and the switches live in KSDataManager, so this code keeps no state of its own. A claim
 * pays first, then restarts the wait and reschedules the reminder; watching a video shortens the
 * wait through the data manager.
 */
#include "data/ks_daily_reward_manager.h"

#include <cmath>
#include <cstdio>

#include "data/ks_data_manager.h"
#include "data/ks_grant_ledger.h"
#include "services/ks_notification_manager.h"
#include "ui/screens/ks_ui_daily_reward_panel.h"

namespace game {

namespace {
// Logs a bad index as an error. Callers use Info's result unchecked after this passes, so
// DailyRewardTypeCount and the cases in Info must cover the same indexes.
bool CheckIndex(int index) {
    if (index >= 0 && index < KSDataManager::DailyRewardTypeCount) return true;
    hl::LogError("Daily reward index {} is not defined.", index);
    return false;
}

void Reschedule(int index) {
    const auto info = KSDailyRewardManager::Info(index);
    if (info && KSNotificationManager::Instance)
        KSNotificationManager::Instance->AddDailyRewardLocalNotificationIfPossible(index, info->delaySeconds);
}
}  // namespace

std::optional<KSDailyRewardInfo> KSDailyRewardManager::Info(int index) {
    switch (index) {
        case 0:
            return KSDailyRewardInfo{KSDataManager::DailyRewardCoinCount_0, KSDataManager::DailyRewardDelay_0,
                                     KSDataManager::DailyRewardAdReduceTime_0};
        case 1:
            return KSDailyRewardInfo{KSDataManager::DailyRewardCoinCount_1, KSDataManager::DailyRewardDelay_1,
                                     KSDataManager::DailyRewardAdReduceTime_1};
        case 2:
            return KSDailyRewardInfo{KSDataManager::DailyRewardCoinCount_2, KSDataManager::DailyRewardDelay_2,
                                     KSDataManager::DailyRewardAdReduceTime_2};
        default: return std::nullopt;
    }
}

float KSDailyRewardManager::RemainingSeconds(float delaySeconds, hl::DateTime start, hl::DateTime now) {
    // With a delay of 3600, a start 4000 seconds ago gives 0, and a start 600 seconds ago gives
    // 3000. A start in the future, as after the clock is set back, gives more than the full delay.
    const float remaining = delaySeconds - static_cast<float>(now.SecondsSince(start));
    return remaining > 0 ? remaining : 0.0f;
}

float KSDailyRewardManager::RemainingSeconds(int index) {
    const auto info = Info(index);
    // An undefined index also yields 0, the same answer as a ready reward, so Claim checks the
    // index first.
    if (!info || !KSDataManager::Instance) return 0;
    const hl::DateTime start{KSDataManager::Instance->GetDailyRewardStartDate(index)};
    return RemainingSeconds(info->delaySeconds, start, hl::Clock::Now());
}

std::string KSDailyRewardManager::TimeString(float seconds) {
    const auto t = static_cast<long long>(seconds > 0 ? std::floor(seconds) : 0);
    char buf[48];
    // Shows the two largest units and drops the rest: 59.9 gives "59s", 125 gives "2m 5s", 3725
    // gives "1h 2m" and 90000 gives "1d 1h".
    if (t < 60) std::snprintf(buf, sizeof buf, "%llds", t);
    else if (t < 3600) std::snprintf(buf, sizeof buf, "%lldm %llds", t / 60, t % 60);
    else if (t < 86400) std::snprintf(buf, sizeof buf, "%lldh %lldm", t / 3600, (t % 3600) / 60);
    else std::snprintf(buf, sizeof buf, "%lldd %lldh", t / 86400, (t % 86400) / 3600);
    return buf;
}

std::string KSDailyRewardManager::TimeToMidnightString(hl::DateTime localNow) {
    char buf[40];
    // Counts down to 23:59:59, so 22:15:30 gives "01:44:29" and the last second of the day gives
    // "00:00:00".
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", 23 - localNow.hour(), 59 - localNow.minute(), 59 - localNow.second());
    return buf;
}

bool KSDailyRewardManager::Claim(int index) {
    KSDataManager* data = KSDataManager::Instance;
    const auto info = Info(index);
    if (!CheckIndex(index) || !data || RemainingSeconds(index) > 0) return false;
    // One reading of the clock serves both the grant and the new start time, so the two agree
    // exactly.
    const std::int64_t now = hl::Clock::Now().ticks;
    // A refused payment returns before the start time moves, which leaves the reward ready for
    // another attempt.
    if (!KSGrantLedger::PayReward(*data, index, now, info->coins)) return false;
    data->SetDailyRewardStartDate(index, now);
    KSGrantLedger::Finish(*data, KSGrantLedger::RewardGrantKey(index));
    HL_TRACE("reward", {{"action", "claim"}, {"index", index}, {"coins", info->coins},
                        {"remaining", RemainingSeconds(index)}});
    Reschedule(index);
    return true;
}

void KSDailyRewardManager::ShortenByRewardVideo(int index) {
    const auto info = Info(index);
    if (!CheckIndex(index) || !KSDataManager::Instance) return;
    KSDataManager::Instance->ReduceDailyRewardRemnantTime(index, info->adReduceSeconds);
    HL_TRACE("reward", {{"action", "shortened"}, {"index", index}, {"by", info->adReduceSeconds},
                        {"remaining", RemainingSeconds(index)}});
    Reschedule(index);
    // The screen may not exist at this moment; the shortened time is already recorded without it.
    if (KSUIDailyRewardContentContainer::Instance) {
        if (KSUIDailyRewardContentItem* item = KSUIDailyRewardContentContainer::Instance->Item(index))
            item->DidCompleteRewardVideoAD();
    }
}

void KSDailyRewardManager::SetReminderSwitch(int index, bool on) {
    KSDataManager* data = KSDataManager::Instance;
    if (!CheckIndex(index) || !data) return;
    // The choice is recorded first, even when there is no notification manager to act on it.
    data->SetTurnOnOffDailyRewardDelay(index, on);
    if (on) {
        Reschedule(index);
    } else if (KSNotificationManager::Instance) {
        KSNotificationManager::Instance->CancelLocalNotification(data->GetLocalNotificationId(index));
    }
}

void KSDailyRewardManager::GrantNotificationPermission() {
    KSDataManager* data = KSDataManager::Instance;
    if (!data) return;
    data->SetNotificationPermissionType(KSNotificationPermissionType::Permission);
    if (KSNotificationManager::Instance)
        KSNotificationManager::Instance->SetNotificationPermissionType(KSNotificationPermissionType::Permission);
    // Turns on the reminder for each reward, including one that was switched off before. The
    // permission is recorded in both managers before the first reminder is scheduled.
    for (int i = 0; i < KSDataManager::DailyRewardTypeCount; ++i) {
        data->SetTurnOnOffDailyRewardDelay(i, true);
        Reschedule(i);
    }
}

}  // namespace game
