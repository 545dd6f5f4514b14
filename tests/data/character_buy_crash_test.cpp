// A process buying characters is killed at random moments; the next launch finds every purchase
// whole: each unlocked item paid for exactly once, the counts matching the items, no record left over.
#include <chrono>
#include <random>

#include "../game/spine_fixture.h"
#include "support/kill_at_random.h"

namespace game::test {
namespace {

constexpr int StartBalance = 1000000;

TEST_F(SpineTest, CharacterPurchasesSurviveKillsAtRandomMoments) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> runMs(150, 700);
    int checked = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::filesystem::path roundDir = dir / ("round" + std::to_string(round));
        std::filesystem::create_directories(roundDir);
        const std::string printed = testsupport::RunAndKill(HOPLARK_BINARY_DIR "/tests/character_buy_crash_main",
                                                            roundDir, std::chrono::milliseconds(runMs(random)));
        if (printed.find("start ") == std::string::npos) continue;  // killed before its first purchase
        hl::Platform().persistentDataPath = roundDir.string();
        Launch();
        KSDataManager& d = *data();
        int paid = 0;
        int owned[4] = {0, 0, 0, 0};
        for (const auto& [name, entry] : d.dicCharacterData()) {
            if (!entry.isPurchased) continue;
            ++owned[static_cast<int>(entry.characterType)];
            if (name != KSDataManager::strCharacterNameDefault && name != KSDataManager::strTailNameDefault)
                paid += KSDataManager::GetCharacterPrice(entry.characterType);
        }
        EXPECT_EQ(d.GetCurrCoin() + paid, StartBalance);
        for (KSCharacterType t : {KSCharacterType::Flag, KSCharacterType::Pattern, KSCharacterType::Monster,
                                  KSCharacterType::Tail}) {
            EXPECT_EQ(d.GetUnlockedCharacterCount(t), owned[static_cast<int>(t)]) << static_cast<int>(t);
        }
        EXPECT_FALSE(hl::SaveFile::KeyExists(KSDataManager::strPendingCharacterBuy, d.saveFilePath));
        // Every name printed had returned, so it is owned.
        std::size_t begin = printed.find('\n') + 1;
        for (std::size_t end; (end = printed.find('\n', begin)) != std::string::npos; begin = end + 1) {
            const std::string line = printed.substr(begin, end - begin);
            if (line != "done") {
                EXPECT_TRUE(d.dicCharacterData().at(line).isPurchased) << line;
            }
        }
        ++checked;
        Quit();
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace game::test
