// One game per data folder: the lock itself, and two launches of the game on one folder.
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/data_folder_lock.h"
#include "storage_fixture.h"
#include "support/run_game.h"

namespace hl::storage_test {
namespace {

using DataFolderLockTest = StorageTest;

TEST_F(DataFolderLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    DataFolderLock first;
    ASSERT_EQ(first.TryAcquire(dir), DataFolderLock::Status::Held);
    EXPECT_TRUE(first.held());
    std::ifstream pidFile(dir / std::string(DataFolderLock::FileName));
    long written = 0;
    pidFile >> written;
    EXPECT_EQ(written, static_cast<long>(getpid()));

    DataFolderLock second;  // flock belongs to each open file, so one process can play both copies
    EXPECT_EQ(second.TryAcquire(dir), DataFolderLock::Status::Busy);
    EXPECT_EQ(second.holderPid(), static_cast<long>(getpid()));
    EXPECT_FALSE(second.RequestHolderComeForward());  // never signals itself

    first.Release();
    EXPECT_EQ(second.TryAcquire(dir), DataFolderLock::Status::Held);
    EXPECT_EQ(first.TryAcquire(dir / "missing"), DataFolderLock::Status::Failed);
    EXPECT_FALSE(first.error().empty());
}

std::vector<std::string> Headless(const std::filesystem::path& dataDir, const char* frames) {
    return {"--headless", "--data-dir", dataDir.string(), "--seed", "1", "--frames", frames};
}

TEST_F(DataFolderLockTest, ASecondGameOnTheSameFolderSaysSoAndExits) {
    testsupport::GameProcess first(Headless(dir, "100000000"), dir / "first");
    // The first copy holds the folder once its id is in the lock file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    long holder = 0;
    while (holder != first.pid() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream(dir / std::string(DataFolderLock::FileName)) >> holder;
    }
    ASSERT_EQ(holder, first.pid()) << "the first game did not take the lock: " << first.err();

    testsupport::GameProcess second(Headless(dir, "1"), dir / "second");
    EXPECT_EQ(second.Wait(), 3);
    EXPECT_EQ(second.err(), "hoplark: the game is already running with the data folder " + dir.string() +
                                " (process " + std::to_string(first.pid()) +
                                "); only one copy can use a data folder at a time (close it, or give this one "
                                "another --data-dir).\n");

    first.Kill();
    testsupport::GameProcess third(Headless(dir, "1"), dir / "third");
    EXPECT_EQ(third.Wait(), 0) << third.err();
}

}  // namespace
}  // namespace hl::storage_test
