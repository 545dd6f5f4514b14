#pragma once
// The enumerations of the daily challenges, the daily rewards and their reminders. Member names reach
// stored keys, localisation terms, analytics and the trace, so each has a ToString.
#include <string_view>

namespace game {

enum class KSChallengeType {
    None = -1,
    ScoreDailyTotal = 0,
    ScoreDailyBest,
    CoinPlayTotal,
    ContinueDailyTotal,
    JumpDailyTotal,
    End
};
inline constexpr int ChallengeTypeCount = static_cast<int>(KSChallengeType::End);

enum class KSChallengeState { None = -1, Ongoing = 0, Success, End };

enum class KSNotificationPermissionType { None = -1, Permission = 0, RemindLater, NotAskAnymore, End };

enum class KSAnalyticsProgressStatus { None = -1, Start = 0, Ongoing, Fail, Complete, End };

std::string_view ToString(KSChallengeType type);
std::string_view ToString(KSChallengeState state);
std::string_view ToString(KSNotificationPermissionType type);
std::string_view ToString(KSAnalyticsProgressStatus status);

}  // namespace game
