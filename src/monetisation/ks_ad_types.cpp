#include "monetisation/ks_ad_types.h"

#include <array>

namespace game {

namespace {
template <typename E, std::size_t N>
std::string_view NameOf(E value, const std::array<std::string_view, N>& names) {
    const int i = static_cast<int>(value) + 1;  // None is -1
    return (i >= 0 && i < static_cast<int>(N)) ? names[static_cast<std::size_t>(i)] : std::string_view("None");
}
}  // namespace

std::string_view ToString(KSAdPlacement placement) {
    static constexpr std::array<std::string_view, 9> names{
        "None", "Always", "Home", "Result", "Shop", "Continue", "DailyRewardDelay", "SuddenReward", "End"};
    return NameOf(placement, names);
}

std::string_view ToString(KSAdRewardType type) {
    static constexpr std::array<std::string_view, 8> names{
        "None", "Continue", "ShopCoin", "DailyRewardDelay_0", "DailyRewardDelay_1", "DailyRewardDelay_2",
        "SuddenReward", "End"};
    return NameOf(type, names);
}

std::string_view ToString(KSADStatus status) {
    static constexpr std::array<std::string_view, 5> names{"None", "Loading", "LoadFail", "LoadSuccess", "End"};
    return NameOf(status, names);
}

}  // namespace game
