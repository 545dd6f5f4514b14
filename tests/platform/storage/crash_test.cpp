
/*
 * Kills a helper process at random moments while it saves a growing coin count, then reads the
 * count back in this process to show that no save it reported was lost. Rounds share one data
 * folder, so each starts from the value the last one left. The seed is put in the failure trace so
 * that a failing run's delays can be repeated.
 */
#include <chrono>
#include <random>
#include <string>

#include "storage_fixture.h"
#include "support/kill_at_random.h"

namespace hl::storage_test {
namespace {

using StorageCrashTest = StorageTest;

std::string RunAndKill(const std::filesystem::path& dir, std::chrono::milliseconds runFor) {
    return testsupport::RunAndKill(HOPLARK_BINARY_DIR "/tests/storage_crash_main", dir, runFor);
}

// The last whole line the helper printed, or nothing.
std::optional<int> LastPrinted(const std::string& printed) {
    std::size_t end = printed.rfind('\n');
    if (end == std::string::npos) return std::nullopt;
    // The kill can cut the output mid-line: "12\n13\n1" gives 13, as the tail after the final
    // newline is ignored.
    std::size_t begin = printed.rfind('\n', end - 1);
    begin = begin == std::string::npos || end == 0 ? 0 : begin + 1;
    return std::stoi(printed.substr(begin, end - begin));
}

TEST_F(StorageCrashTest, KilledAtRandomMomentsKeepsTheLastCoinThatReturned) {
    ObscuredPrefs::SetCryptoKey("crash-test-key");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> runMs(20, 200);

    int known = 0;  // the value the store held before this round
    int printedRounds = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SaveFile::CloseAll();
        std::string printed = RunAndKill(dir, std::chrono::milliseconds(runMs(random)));
        int last = LastPrinted(printed).value_or(known);
        if (LastPrinted(printed)) ++printedRounds;

        int stored = ObscuredPrefs::GetInt("coin", 0);
        // One more than the last printed value is fine: the kill can fall between the save and its
        // printing.
        EXPECT_TRUE(stored == last || stored == last + 1) << "stored " << stored << ", last printed " << last;
        known = stored;
    }
    EXPECT_GT(printedRounds, 0);
    EXPECT_GT(known, 0);
    EXPECT_EQ(alterations, 0);
    EXPECT_TRUE(LinesAtLeast(spdlog::level::warn).empty());
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace hl::storage_test
