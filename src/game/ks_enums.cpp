#include "game/ks_enums.h"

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

std::string_view ToString(KSGameState state) {
    static constexpr std::array<std::string_view, 12> names{
        "None", "HomeBegin", "Home", "HomeEnd", "PlayBegin", "Play", "PlayDeadBegin",
        "PlayEnd", "ResultBegin", "Result", "ResultEnd", "End"};
    return NameOf(state, names);
}

std::string_view ToString(KSPlayMode mode) {
    static constexpr std::array<std::string_view, 4> names{"None", "UpLeftRight", "UpOneTap", "End"};
    return NameOf(mode, names);
}

std::string_view ToString(KSResultLureType lure) {
    static constexpr std::array<std::string_view, 11> names{
        "None", "Share", "CoinFree", "Leaderboard", "Rate", "IAPRemoveAds", "IAPCoin", "CrossPromo", "MRec",
        "Banner", "End"};
    return NameOf(lure, names);
}

}  // namespace game
