/*
 * Names the enumerators through one table per enum, which EnumName indexes by value + 1. Each
 * table must follow the declaration order: a new enumerator needs its name at the same place, or
 * later values get the wrong name without a compile error.
 */
#include "game/ks_enums.h"

#include <array>

namespace game {

std::string_view ToString(KSGameState state) {
    static constexpr std::array<std::string_view, 12> names{
        "None", "HomeBegin", "Home", "HomeEnd", "PlayBegin", "Play", "PlayDeadBegin",
        "PlayEnd", "ResultBegin", "Result", "ResultEnd", "End"};
    return EnumName(state, names);
}

std::string_view ToString(KSPlayMode mode) {
    static constexpr std::array<std::string_view, 4> names{"None", "UpLeftRight", "UpOneTap", "End"};
    return EnumName(mode, names);
}

std::string_view ToString(KSResultLureType lure) {
    static constexpr std::array<std::string_view, 11> names{
        "None", "Share", "CoinFree", "Leaderboard", "Rate", "IAPRemoveAds", "IAPCoin", "CrossPromo", "MRec",
        "Banner", "End"};
    return EnumName(lure, names);
}

}  // namespace game
