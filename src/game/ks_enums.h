#pragma once
// The game flow's enumerations. Member names reach analytics and traces, so each has a ToString.
#include <array>
#include <cstddef>
#include <string_view>

namespace game {

// An enumerator's name from a table indexed by value + 1, so None (-1) is the first entry and End the last.
template <typename E, std::size_t N>
std::string_view EnumName(E value, const std::array<std::string_view, N>& names,
                          std::string_view outOfRange = "Unknown") {
    const int index = static_cast<int>(value) + 1;
    if (index < 0 || index >= static_cast<int>(N)) return outOfRange;
    return names[static_cast<std::size_t>(index)];
}

enum class KSGameState {
    None = -1,
    HomeBegin = 0,
    Home,
    HomeEnd,
    PlayBegin,
    Play,
    PlayDeadBegin,
    PlayEnd,
    ResultBegin,
    Result,
    ResultEnd,
    End
};

enum class KSPlayMode { None = -1, UpLeftRight = 0, UpOneTap, End };

enum class KSResultLureType {
    None = -1,
    Share = 0,
    CoinFree,
    Leaderboard,
    Rate,
    IAPRemoveAds,
    IAPCoin,
    CrossPromo,
    MRec,
    Banner,
    End
};

std::string_view ToString(KSGameState state);
std::string_view ToString(KSPlayMode mode);
std::string_view ToString(KSResultLureType lure);

}  // namespace game
