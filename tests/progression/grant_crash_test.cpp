// A process claiming a daily reward is killed at random moments: at the next launch every payment
// has its restarted wait and every restarted wait its payment, so nothing is paid twice or lost.
#include <chrono>
#include <random>

#include "../game/spine_fixture.h"
#include "data/ks_grant_ledger.h"
#include "support/kill_at_random.h"

namespace game::test {
namespace {

TEST_F(SpineTest, RewardClaimsSurviveKillsAtRandomMoments) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> runMs(200, 700);
    // The first wait starts five hours before the first claim's clock.
    const hl::DateTime origin = *hl::DateTime::Parse("2026-12-22T05:00:00");
    hl::Clock::Set(origin);
    Launch();
    data()->SetDailyRewardStartDate(0, origin.ticks);
    Quit();
    int claimsSeen = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string printed =
            testsupport::RunAndKill(HOPLARK_BINARY_DIR "/tests/grant_crash_main", dir, std::chrono::milliseconds(runMs(random)));
        claimsSeen += static_cast<int>(std::count(printed.begin(), printed.end(), '\n'));
        Launch();
        const int coins = data()->GetCurrCoin();
        const hl::DateTime start{data()->GetDailyRewardStartDate(0)};
        const double waitsRestarted = start.SecondsSince(origin) / (5 * 3600.0);
        EXPECT_EQ(coins % 50, 0);
        EXPECT_DOUBLE_EQ(waitsRestarted, coins / 50) << "coins " << coins;
        EXPECT_TRUE(data()->GetGrantRecord(KSGrantLedger::RewardGrantKey(0)).empty());
        Quit();
    }
    EXPECT_GT(claimsSeen, 0);
    hl::Clock::UseSystemClock();
}

}  // namespace
}  // namespace game::test
