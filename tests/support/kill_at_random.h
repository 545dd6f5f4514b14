#pragma once
// Runs a helper program from tests/helpers, kills it with SIGKILL after `runFor` and returns all it
// printed on stdout: the crash tests' way of stopping a process at an arbitrary moment.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

inline std::string RunAndKill(const char* program, const std::filesystem::path& dataDir,
                              std::chrono::milliseconds runFor, const std::string& extraArgument = {}) {
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (extraArgument.empty()) execl(program, program, dataDir.c_str(), static_cast<char*>(nullptr));
        else execl(program, program, dataDir.c_str(), extraArgument.c_str(), static_cast<char*>(nullptr));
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
    const auto deadline = std::chrono::steady_clock::now() + runFor;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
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

}  // namespace testsupport
