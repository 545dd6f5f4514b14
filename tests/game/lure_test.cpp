// The lure rules in order, and how many draws each path makes.
#include <gtest/gtest.h>

#include <vector>

#include "game/ks_game_manager.h"

namespace game {
namespace {

// One situation with the random draws to feed in, the expected lure and how many draws it may use.
struct LureCase {
    const char* what;
    KSLureInputs in;
    std::vector<int> draws;
    KSResultLureType expected;
    int expectedDraws;
};

// The defaults describe the first run of a session in which a rating was never requested.
KSLureInputs Inputs(std::int64_t s, std::int64_t b, int n, int m = 1, int lastRate = 0) {
    KSLureInputs in;
    in.score = s;
    in.bestScore = b;
    in.playCountAllTime = n;
    in.playCountThisSession = m;
    in.lastRequestLureRatePlayCountAllTime = lastRate;
    return in;
}

TEST(SpineLure, RulesInOrderWithTheirDraws) {
    using L = KSResultLureType;
    // The helpers change a copy and return it, so they can be wrapped around Inputs inside the
    // table.
    auto weekly = [](KSLureInputs in, bool hasEntry) {
        in.needShowWeeklyRanking = true;
        in.weeklyTopHasEntry = hasEntry;
        return in;
    };
    auto noAds = [](KSLureInputs in) {
        in.hasBuyNoAds = true;
        return in;
    };
    auto withMRec = [](KSLureInputs in, bool mrec, bool banner) {
        in.hasMRecManager = mrec;
        in.hasBannerManager = banner;
        return in;
    };
    // The pairs sit on both sides of each limit. A rating needs more than 30 runs since the last
    // request, so 41 - 10 passes and 40 - 10 does not. A coin draw of 19 wins on the first run and
    // 20 loses; by the tenth run the limit is 10. In the last rule a draw up to 80 picks an
    // advert, while 81 asks for a second draw, which must be 50 or less for cross promotion.
    const LureCase cases[] = {
        {"rate, never asked", Inputs(600, 600, 40), {}, L::Rate, 0},
        {"rate, asked 31 runs ago", Inputs(600, 600, 41, 1, 10), {}, L::Rate, 0},
        {"rate asked exactly 30 runs ago: coin free", Inputs(600, 600, 40, 1, 10), {}, L::CoinFree, 0},
        {"best of 101", Inputs(101, 101, 5), {}, L::CoinFree, 0},
        {"below best: first run threshold 19", Inputs(50, 900, 1), {19}, L::CoinFree, 1},
        {"first run, draw 20 misses", Inputs(50, 900, 1), {20, 99, 99}, L::Share, 2},
        {"tenth run threshold 10", Inputs(50, 900, 10), {10}, L::CoinFree, 1},
        {"tenth run, 11 misses", Inputs(50, 900, 10), {11, 99}, L::Share, 2},
        {"weekly ranking", weekly(Inputs(50, 900, 30), true), {99}, L::Leaderboard, 1},
        {"weekly wanted but empty list", weekly(Inputs(50, 900, 30), false), {99, 99, 99}, L::Share, 3},
        {"remove ads", Inputs(50, 900, 30), {99, 10}, L::IAPRemoveAds, 2},
        {"remove ads bought: no draw for it", noAds(Inputs(50, 900, 30)), {99, 10}, L::IAPCoin, 2},
        {"coin pack only after ten runs", Inputs(50, 900, 10), {99, 99}, L::Share, 2},
        {"medium rectangle", withMRec(Inputs(50, 900, 30, 2), true, true), {99, 99, 99, 80}, L::MRec, 4},
        {"banner without medium rectangle", withMRec(Inputs(50, 900, 30, 2), false, true), {99, 99, 99, 0}, L::Banner, 4},
        {"no advert manager: share", Inputs(50, 900, 30, 2), {99, 99, 99, 0}, L::Share, 4},
        {"cross promotion", Inputs(50, 900, 30, 2), {99, 99, 99, 81, 50}, L::CrossPromo, 5},
        {"second draw above 50: share", Inputs(50, 900, 30, 2), {99, 99, 99, 81, 51}, L::Share, 5},
        {"first run of a session skips rule 7", Inputs(50, 900, 30, 1), {99, 99, 99}, L::Share, 3},
        {"remove ads bought skips rule 7", noAds(Inputs(50, 900, 30, 2)), {99, 99}, L::Share, 2},
    };
    for (const LureCase& c : cases) {
        // ChooseLure may change its inputs, so it works on a copy of the constant case.
        KSLureInputs in = c.in;
        std::size_t used = 0;
        const auto& draws = c.draws;
        const KSResultLureType got = KSGameManager::ChooseLure(in, [&used, &draws] {
            // When the script runs out, the draw is still counted and 99 is returned. An
            // unexpected draw then shows up as a wrong count instead of reading past the end of
            // the list.
            return used < draws.size() ? draws[used++] : (++used, 99);
        });
        EXPECT_EQ(got, c.expected) << c.what;
        // Checked apart from the result, because a needless draw can leave the choice itself
        // unchanged.
        EXPECT_EQ(static_cast<int>(used), c.expectedDraws) << c.what;
        if (got == KSResultLureType::Leaderboard) {
            // Choosing the leaderboard uses up the request, so the next result does not show it
            // again for the same reason.
            EXPECT_FALSE(in.needShowWeeklyRanking) << c.what;
        }
    }
}

}  // namespace
}  // namespace game
