/*
 * Gives the advert enums their printable names. Each table follows its enum's declaration order
 * from None to End, so a new value needs its name at the same place and a larger array.
 */
#include "monetisation/ks_ad_types.h"

#include <array>

#include "game/ks_enums.h"

namespace game {

std::string_view ToString(KSAdPlacement placement) {
    // Values run from -1 to 7, hence nine names.
    static constexpr std::array<std::string_view, 9> names{
        "None", "Always", "Home", "Result", "Shop", "Continue", "DailyRewardDelay", "SuddenReward", "End"};
    return EnumName(placement, names, "None");
}

std::string_view ToString(KSAdRewardType type) {
    static constexpr std::array<std::string_view, 8> names{
        "None", "Continue", "ShopCoin", "DailyRewardDelay_0", "DailyRewardDelay_1", "DailyRewardDelay_2",
        "SuddenReward", "End"};
    return EnumName(type, names, "None");
}

std::string_view ToString(KSADStatus status) {
    static constexpr std::array<std::string_view, 5> names{"None", "Loading", "LoadFail", "LoadSuccess", "End"};
    return EnumName(status, names, "None");
}

}  // namespace game
