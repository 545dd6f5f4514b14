/*
 * Writes an encoded record to a scratch file, runs the program on it in a forked child and turns
 * the way the child ended into an outcome. Play reads the child's output until it closes, then
 * waits for the exit, with both stages under one deadline. Each call overwrites the same file in
 * the scratch folder that the constructor made, so calls on one sandbox must not overlap.
 */
#include "verify/replay_sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace verify {

namespace {
using Clock = std::chrono::steady_clock;

// Trailing line ends are skipped first: in "one\ntwo\r\n" the end is index 6 and the newline
// before it index 3, which gives "two". Text of nothing but line ends gives an empty string.
std::string LastLine(const std::string& text) {
    std::size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) return {};
    const std::size_t start = text.find_last_of('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}
}  // namespace

ReplaySandbox::ReplaySandbox(std::string program, std::string resources)
    : program_(std::move(program)), resources_(std::move(resources)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "hoplark-verify-XXXXXX").string();
    // mkdtemp fills in the X's in place, hence the mutable string. If it fails, scratch_ stays
    // empty and Play answers CannotStart.
    if (::mkdtemp(pattern.data())) scratch_ = pattern;
}

ReplaySandbox::~ReplaySandbox() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
}

std::chrono::milliseconds ReplaySandbox::LimitFor(double playSeconds) {
    // 600 s of play give 10000 + 30000 = 40000 ms; a negative length counts as 0.
    return std::chrono::milliseconds(10000 + static_cast<std::int64_t>(std::max(0.0, playSeconds) * 50));
}

SandboxOutcome ReplaySandbox::Play(std::string_view record, std::chrono::milliseconds limit) {
    using Kind = SandboxOutcome::Kind;
    if (scratch_.empty()) return {Kind::CannotStart, "no scratch folder for the record"};
    const std::string file = (scratch_ / "record.hlrun").string();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(record.data(), static_cast<std::streamsize>(record.size()));
        // The flush brings a full disk to light here, before a child is started on a cut record.
        if (!out.flush()) return {Kind::CannotStart, "cannot write " + file};
    }
    std::vector<std::string> args = {program_, "--headless", "--replay", file};
    if (!resources_.empty()) args.insert(args.end(), {"--resources", resources_});
    // These pointers lead into the strings of args, so args must not grow or change from here
    // until the exec.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec drops both pipe ends in the new program, while the dup2 copy on its stdout
    // stays open. The read below therefore meets the end of file once the child's side closes its
    // output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {Kind::CannotStart, "cannot open a pipe"};
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return {Kind::CannotStart, "cannot start a replay process"};
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent pid shows that case.
        if (::getppid() != parent) ::_exit(127);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execv(program_.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string output;
    const auto deadline = Clock::now() + limit;
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) break;
        // A timeout or an interrupted poll goes round again to check the deadline.
        if (ready <= 0) continue;
        char chunk[1024];
        const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
        if (n == 0) break;  // the child closed its output: it is ending
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Past the cap the bytes are still read but thrown away, so a talkative child does not
        // block on a full pipe.
        if (output.size() < MaxOutputBytes) output.append(chunk, static_cast<std::size_t>(std::min<ssize_t>(n, MaxOutputBytes - output.size())));
    }
    ::close(pipeFds[0]);
    int status = 0;
    if (!timedOut) {
        // Output closed; the exit follows at once, but a child that closed its stdout and went on is cut off too.
        // The child's process descriptor wakes us the moment it ends; without one, look every millisecond.
        // (The system call itself: this C library's header of its wrapper is not usable from C++.)
        const int exitFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        for (;;) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                timedOut = true;
                break;
            }
            if (exitFd >= 0) {
                pollfd p{exitFd, POLLIN, 0};
                ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
            } else {
                ::usleep(1000);
            }
        }
        if (exitFd >= 0) ::close(exitFd);
    }
    // The child has not been reaped on this path, so pid still names it. The blocking waitpid
    // after the kill leaves no zombie.
    if (timedOut) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return {Kind::TimedOut, "the replay did not finish within " + std::to_string(limit.count() / 1000) + " s"};
    }
    const std::string line = LastLine(output);
    // Checked first, because WEXITSTATUS has a meaning only after a normal exit.
    if (WIFSIGNALED(status)) return {Kind::Crashed, "the replay ended on signal " + std::to_string(WTERMSIG(status))};
    switch (WEXITSTATUS(status)) {
        case 0:
            // Only a whole replay counts: the replay says so at the end of its line.
            if (line.find(", as the run gave") != std::string::npos) return {Kind::Matched, line};
            return {Kind::WentAnotherWay, line.empty() ? "the replay said nothing" : line};
        case 1: return {Kind::WentAnotherWay, line};
        case 2: return {Kind::Unreadable, line};
        // The child's branch above exits with 127 when execv fails. Judge answers CannotStart with
        // a retry, but Crashed with a rejection.
        case 127: return {Kind::CannotStart, "cannot run " + program_};
        default: return {Kind::Crashed, "the replay ended with code " + std::to_string(WEXITSTATUS(status))};
    }
}

}  // namespace verify
