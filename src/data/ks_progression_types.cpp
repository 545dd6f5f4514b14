#include "data/ks_progression_types.h"

#include <array>

namespace game {

namespace {
// Names by value + 1, so None (-1) is the first entry and End the last.
template <typename E, std::size_t N>
std::string_view NameOf(E value, const std::array<std::string_view, N>& names) {
    const int index = static_cast<int>(value) + 1;
    if (index < 0 || index >= static_cast<int>(N)) return "Unknown";
    return names[static_cast<std::size_t>(index)];
}
}  // namespace

std::string_view ToString(KSChallengeType type) {
    static constexpr std::array<std::string_view, 7> names{
        "None", "ScoreDailyTotal", "ScoreDailyBest", "CoinPlayTotal", "ContinueDailyTotal", "JumpDailyTotal", "End"};
    return NameOf(type, names);
}

std::string_view ToString(KSChallengeState state) {
    static constexpr std::array<std::string_view, 4> names{"None", "Ongoing", "Success", "End"};
    return NameOf(state, names);
}

std::string_view ToString(KSNotificationPermissionType type) {
    static constexpr std::array<std::string_view, 5> names{"None", "Permission", "RemindLater", "NotAskAnymore", "End"};
    return NameOf(type, names);
}

std::string_view ToString(KSAnalyticsProgressStatus status) {
    static constexpr std::array<std::string_view, 6> names{"None", "Start", "Ongoing", "Fail", "Complete", "End"};
    return NameOf(status, names);
}

}  // namespace game
