// A process adding coins is killed at random moments; the stored balance is always the last AddCoin
// that returned or the one in flight, and the next launch reads it without complaint.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>

#include "../game/spine_fixture.h"

namespace game::test {
namespace {

std::string RunAndKill(const std::filesystem::path& dataDir, std::chrono::milliseconds runFor) {
    const char* program = HOPLARK_BINARY_DIR "/tests/coin_crash_main";
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(program, program, dataDir.c_str(), static_cast<char*>(nullptr));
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
    const auto deadline = std::chrono::steady_clock::now() + runFor;
    while (std::chrono::steady_clock::now() < deadline) readSome(5);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (readSome(100)) {
    }
    close(out[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "helper did not run: status " << status;
    return printed;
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
