// One game per data folder: the lock itself, and two launches of the game on one folder.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/data_folder_lock.h"
#include "storage_fixture.h"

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

// Runs the game headless in `dataDir`; returns its pid, with its stderr going to `errFile`.
pid_t StartGame(const std::filesystem::path& dataDir, const std::filesystem::path& errFile, const char* frames) {
    pid_t child = fork();
    if (child == 0) {
        std::freopen(errFile.c_str(), "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        const char* program = HOPLARK_BINARY_DIR "/src/hoplark";
        execl(program, program, "--headless", "--data-dir", dataDir.c_str(), "--seed", "1", "--frames", frames,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

int WaitExit(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST_F(DataFolderLockTest, ASecondGameOnTheSameFolderSaysSoAndExits) {
    const pid_t first = StartGame(dir, dir / "first.err", "100000000");
    // The first copy holds the folder once its id is in the lock file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    long holder = 0;
    while (holder != first && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream(dir / std::string(DataFolderLock::FileName)) >> holder;
    }
    ASSERT_EQ(holder, first) << "the first game did not take the lock";

    const pid_t second = StartGame(dir, dir / "second.err", "1");
    EXPECT_EQ(WaitExit(second), 3);
    const std::string said = ReadBytes(dir / "second.err");
    EXPECT_EQ(said, "hoplark: the game is already running with the data folder " + dir.string() + " (process " +
                        std::to_string(first) +
                        "); only one copy can use a data folder at a time (close it, or give this one another "
                        "--data-dir).\n");

    kill(first, SIGKILL);
    WaitExit(first);
    const pid_t third = StartGame(dir, dir / "third.err", "1");
    EXPECT_EQ(WaitExit(third), 0) << ReadBytes(dir / "third.err");
}

}  // namespace
}  // namespace hl::storage_test
