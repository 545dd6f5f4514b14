/*
 * Turns the enumerations into their text names through EnumName, each with a table that starts at
 * None.
 */
#include "data/ks_progression_types.h"

#include <array>

#include "game/ks_enums.h"

namespace game {

// The entries follow the enumerators in order from None = -1, so each name sits one place past its
// value: CoinPlayTotal is 2 and its name is at index 3.
std::string_view ToString(KSChallengeType type) {
    static constexpr std::array<std::string_view, 7> names{
        "None", "ScoreDailyTotal", "ScoreDailyBest", "CoinPlayTotal", "ContinueDailyTotal", "JumpDailyTotal", "End"};
    return EnumName(type, names);
}

std::string_view ToString(KSChallengeState state) {
    static constexpr std::array<std::string_view, 4> names{"None", "Ongoing", "Success", "End"};
    return EnumName(state, names);
}

std::string_view ToString(KSNotificationPermissionType type) {
    static constexpr std::array<std::string_view, 5> names{"None", "Permission", "RemindLater", "NotAskAnymore", "End"};
    return EnumName(type, names);
}

std::string_view ToString(KSAnalyticsProgressStatus status) {
    static constexpr std::array<std::string_view, 6> names{"None", "Start", "Ongoing", "Fail", "Complete", "End"};
    return EnumName(status, names);
}

}  // namespace game
