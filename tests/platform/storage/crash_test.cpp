#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>

#include "storage_fixture.h"

namespace hl::storage_test {
namespace {

using StorageCrashTest = StorageTest;

// Starts the coin-adding helper, lets it run for `runFor`, kills it with SIGKILL and returns
// everything it printed.
std::string RunAndKill(const std::filesystem::path& dir, std::chrono::milliseconds runFor) {
    const char* program = HOPLARK_BINARY_DIR "/tests/storage_crash_main";
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(program, program, dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string printed;
    char buffer[4096];
    auto readSome = [&](int timeoutMs) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) return false;
        printed.append(buffer, static_cast<std::size_t>(n));
        return true;
    };
    // Drain while it runs, so a full pipe never holds the helper up.
    auto deadline = std::chrono::steady_clock::now() + runFor;
    while (std::chrono::steady_clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        readSome(static_cast<int>(std::max<long>(1, left.count())));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (readSome(100)) {
    }
    close(out[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "helper did not run: status " << status;
    return printed;
}

// The last whole line the helper printed, or nothing.
std::optional<int> LastPrinted(const std::string& printed) {
    std::size_t end = printed.rfind('\n');
    if (end == std::string::npos) return std::nullopt;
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
