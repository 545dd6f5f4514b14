/*
 * Pays the coins of a daily challenge or daily reward claim together with a small JSON record, and
 * drops that record once the rest of the claim is on disk. Settle walks the same keys at launch,
 * takes the day or the wait's start out of each record it finds, writes that change again and ends
 * through Finish. The key builders join the two halves, since the paying side and Settle must
 * arrive at the same string.
 */
#include "data/ks_grant_ledger.h"

#include <nlohmann/json.hpp>

#include "data/ks_daily_challenge_manager.h"
#include "data/ks_daily_reward_manager.h"
#include "data/ks_data_manager.h"
#include "platform/engine.h"
#include "platform/save_file.h"
#include "services/ks_notification_manager.h"

namespace game::KSGrantLedger {

namespace {
// These prefixes are part of stored keys. After a change, Settle would no longer find records
// written under the old ones.
constexpr std::string_view ChallengeGrantPrefix = "grant_challenge_";
constexpr std::string_view RewardGrantPrefix = "grant_reward_";
}  // namespace

std::string ChallengeGrantKey(KSChallengeType type) { return std::string(ChallengeGrantPrefix) + std::string(ToString(type)); }
std::string RewardGrantKey(int index) { return std::string(RewardGrantPrefix) + std::to_string(index); }

bool PayChallenge(KSDataManager& data, KSChallengeType type, int dayNumber, int coins) {
    // The day goes into the record, not the key, so each challenge type has a single key. Settle
    // reads "day" back by this name.
    const nlohmann::json record{{"day", dayNumber}, {"coins", coins}};
    return data.AddCoinWithGrant(coins, "daily_challenge", ChallengeGrantKey(type), record.dump());
}

bool PayReward(KSDataManager& data, int index, std::int64_t startTicks, int coins) {
    const nlohmann::json record{{"start", startTicks}, {"coins", coins}};
    return data.AddCoinWithGrant(coins, "daily_reward", RewardGrantKey(index), record.dump());
}

void Finish(KSDataManager& data, const std::string& grantKey) {
    // What the claim changed in the other stores (the restarted wait) reaches the disk before its record goes.
    hl::SaveFile::Flush();
    data.ClearGrantRecord(grantKey);
}

namespace {

nlohmann::json ReadRecord(KSDataManager& data, const std::string& key) {
    const std::string text = data.GetGrantRecord(key);
    // A null value tells Settle there is nothing to do, both for an absent record and for an
    // unreadable one.
    if (text.empty()) return nullptr;
    nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
    if (!record.is_object()) {
        hl::LogWarning("The grant record {} cannot be read; the claim it belonged to stays paid as it is.", key);
        data.ClearGrantRecord(key);
        return nullptr;
    }
    return record;
}

}  // namespace

void Settle(KSDataManager& data) {
    for (int i = 0; i < ChallengeTypeCount; ++i) {
        const auto type = static_cast<KSChallengeType>(i);
        const std::string key = ChallengeGrantKey(type);
        const nlohmann::json record = ReadRecord(data, key);
        if (record.is_null()) continue;
        // A record without a day gives -1. The HasKey test below keeps that from matching the -1
        // default of a day that was never stored.
        const int day = record.value("day", -1);
        // A claim of a day whose challenges have since been redrawn has nothing left to mark.
        if (hl::Preferences::HasKey(KSDailyChallengeManager::strDailyChallengeDays) &&
            hl::Preferences::GetInt(KSDailyChallengeManager::strDailyChallengeDays, -1) == day) {
            hl::Preferences::SetInt(KSDailyChallengeManager::StateKey(type), static_cast<int>(KSChallengeState::End));
        }
        hl::LogInfo("The claim of daily challenge {} was finished at launch.", ToString(type));
        HL_TRACE("challenge", {{"action", "settled"}, {"kind", std::string(ToString(type))}, {"day", day}});
        Finish(data, key);
    }
    for (int i = 0; i < KSDataManager::DailyRewardTypeCount; ++i) {
        const std::string key = RewardGrantKey(i);
        const nlohmann::json record = ReadRecord(data, key);
        if (record.is_null()) continue;
        const auto start = record.value("start", std::int64_t{-1});
        // The recorded start is used instead of the present time, so a claim settled hours later
        // does not lengthen the wait. Writing the same start twice changes nothing.
        if (start >= 0) data.SetDailyRewardStartDate(i, start);
        // The claim's own reminder was never scheduled: the wait it restarted still needs one.
        if (const auto info = KSDailyRewardManager::Info(i); info && KSNotificationManager::Instance)
            KSNotificationManager::Instance->AddDailyRewardLocalNotificationIfPossible(i, info->delaySeconds);
        hl::LogInfo("The claim of daily reward {} was finished at launch.", i);
        HL_TRACE("reward", {{"action", "settled"}, {"index", i}});
        Finish(data, key);
    }
}

}  // namespace game::KSGrantLedger
