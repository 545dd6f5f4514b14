#pragma once
// The game flow's enumerations. Member names reach analytics and traces, so each has a ToString.
#include <string_view>

namespace game {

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
