// A process adding coins is killed at random moments; the stored balance is always the last AddCoin
// that returned or the one in flight, and the next launch reads it without complaint.
#include <chrono>
#include <optional>
#include <random>

#include "../game/spine_fixture.h"
#include "support/kill_at_random.h"

namespace game::test {
namespace {

std::string RunAndKill(const std::filesystem::path& dir, std::chrono::milliseconds runFor) {
    return testsupport::RunAndKill(HOPLARK_BINARY_DIR "/tests/coin_crash_main", dir, runFor);
}

// The last whole number line printed after the start line, if any.
std::optional<int> LastBalance(const std::string& printed) {
    std::optional<int> last;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = printed.find('\n', begin);
        if (end == std::string::npos) break;
        const std::string line = printed.substr(begin, end - begin);
        if (line.rfind("start ", 0) == 0) last = std::stoi(line.substr(6));
        else if (!line.empty()) last = std::stoi(line);
        begin = end + 1;
    }
    return last;
}

TEST_F(SpineTest, CoinsSurviveKillsAtRandomMomentsOfAddCoin) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> runMs(300, 900);
    int rounds = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::optional<int> last = LastBalance(RunAndKill(dir, std::chrono::milliseconds(runMs(random))));
        if (!last) continue;  // killed before it had read its balance
        ++rounds;
        Launch();
        const int stored = data()->GetCurrCoin();
        EXPECT_TRUE(stored == *last || stored == *last + 1) << "stored " << stored << ", last returned " << *last;
        Quit();
    }
    EXPECT_GT(rounds, 0);
    EXPECT_TRUE(sink->lines.empty()) << sink->lines.front();
}

}  // namespace
}  // namespace game::test
