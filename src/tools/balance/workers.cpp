/*
 * Runs a list of external programs in parallel and reports how each one ended. Run fills free
 * slots through Spawn, then polls the running children with non-blocking waits, killing those past
 * their deadline. Every status collected from a child goes through ExitOf, and the last line of
 * its log is added before the result reaches the callback. All of it happens on the calling
 * thread, so the list of running children needs no lock.
 */
#include "tools/balance/workers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

// POSIX leaves it to the program to declare this variable itself.
extern char** environ;

namespace balance {

namespace {

using Clock = std::chrono::steady_clock;
// Sleep between polls when nothing ended, so an exit, a deadline or a stop request is noticed a
// few milliseconds late at the earliest chance.
constexpr auto PollInterval = std::chrono::milliseconds(5);

struct Running {
    std::size_t job = 0;
    pid_t pid = -1;
    Clock::time_point startedAt;
    // The maximum stands for no limit: the clock never reaches it, so the deadline test needs no
    // special case.
    Clock::time_point deadline = Clock::time_point::max();
};

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The caller's environment with the job's entries put over it.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& over) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        // The name is compared together with its "=", so only a whole name matches: an override
        // "PATH_X=1" leaves the caller's "PATH=/bin" in place.
        const bool replaced = std::any_of(over.begin(), over.end(), [&](const std::string& o) {
            return o.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), over.begin(), over.end());
    return env;
}

// Builds the null-terminated array that posix_spawn expects. The pointers lead into the given
// strings, which must stay alive and unchanged while the array is used.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts the job; -1 with `error` set when it cannot.
pid_t Spawn(const WorkerJob& job, std::string& error) {
    if (job.argv.empty()) {
        error = "no program to start";
        return -1;
    }
    std::vector<std::string> args = job.argv;
    std::vector<std::string> env = ChildEnvironment(job.env);
    // Taken only after both vectors are complete, since a later change could move the characters.
    std::vector<char*> argp = Pointers(args), envp = Pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, job.outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of stdout: stderr becomes a copy of that descriptor, so both streams
    // share one file position and do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    // The path is used as given, with no search through PATH. Failure comes back as the return
    // value, not in errno, hence strerror(rc) below.
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "cannot start " + args[0] + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

WorkerExit ExitOf(int status) {
    WorkerExit e;
    if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    else if (WIFEXITED(status)) e.exitCode = WEXITSTATUS(status);
    return e;
}

// SIGKILL cannot be caught, so the blocking wait that follows is for a dying process. The wait
// also removes the zombie entry, and is repeated when a signal interrupts it.
void KillAndReap(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace

std::string LastLineOf(const std::string& file, std::size_t maxChars) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    // The tail is enough: worker logs can be long.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A file of 10000 bytes is read from 5904 on; one shorter than 4096 from its start.
    const std::streamoff from = std::max<std::streamoff>(0, size - 4096);
    in.seekg(from);
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' ')) tail.pop_back();
    // Trailing line ends and spaces are already gone, so "a\nb\n\n" has become "a\nb" and the
    // answer is "b".
    const auto nl = tail.find_last_of('\n');
    std::string line = nl == std::string::npos ? tail : tail.substr(nl + 1);
    if (line.size() > maxChars) line.resize(maxChars);
    return line;
}

bool WorkerPool::Run(const std::vector<WorkerJob>& jobs, int concurrency, const DoneFn& onDone,
                     const StopFn& stopRequested) {
    concurrency = std::max(1, concurrency);
    std::vector<Running> running;
    std::size_t next = 0;
    auto finish = [&](const Running& r, WorkerExit exit) {
        exit.lastOutputLine = LastLineOf(jobs[r.job].outputFile);
        onDone(r.job, {std::move(exit), SecondsSince(r.startedAt)});
    };
    while (next < jobs.size() || !running.empty()) {
        // Checked once per round. Jobs not yet started are dropped, and the running children are
        // reaped before returning so that none outlives the call.
        if (stopRequested && stopRequested()) {
            for (const Running& r : running) KillAndReap(r.pid);
            return false;
        }
        while (next < jobs.size() && static_cast<int>(running.size()) < concurrency) {
            const std::size_t index = next++;
            const WorkerJob& job = jobs[index];
            Running r;
            r.job = index;
            // The clock starts before prepare, so the time prepare takes counts towards the limit
            // and the reported seconds.
            r.startedAt = Clock::now();
            if (job.wallLimitSeconds > 0)
                r.deadline = r.startedAt + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(job.wallLimitSeconds));
            std::string error = job.prepare ? job.prepare() : std::string();
            r.pid = error.empty() ? Spawn(job, error) : -1;
            if (r.pid < 0) {
                WorkerExit exit;
                exit.exitCode = 127;
                exit.lastOutputLine = error;
                onDone(index, {exit, 0});
                // A job that could not start takes no slot, so the loop goes straight on to the
                // next one.
                continue;
            }
            running.push_back(r);
        }
        bool progressed = false;
        for (std::size_t i = 0; i < running.size();) {
            // A copy, because the erase below would leave a reference pointing at another entry.
            const Running r = running[i];
            int status = 0;
            const pid_t got = waitpid(r.pid, &status, WNOHANG);
            // An error other than EINTR means this child can no longer be waited for; it is closed
            // with a fixed result instead of being polled forever.
            if (got == r.pid || (got < 0 && errno != EINTR)) {
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                finish(r, got == r.pid ? ExitOf(status) : WorkerExit{false, 0, 1, {}});
                progressed = true;
                // No step forward after an erase: the next entry has moved into place i.
                continue;
            }
            // Tested after the wait, so a child that has already ended is reported with its real
            // status even if its limit has passed.
            if (Clock::now() >= r.deadline) {
                KillAndReap(r.pid);
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                WorkerExit exit;
                exit.killedAsHung = true;
                finish(r, exit);
                progressed = true;
                continue;
            }
            ++i;
        }
        // Skipped when a child ended, so the freed slot is filled at once.
        if (!progressed) std::this_thread::sleep_for(PollInterval);
    }
    return true;
}

}  // namespace balance
