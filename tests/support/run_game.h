#pragma once
// Starts the game binary as a child process, its stdout and stderr going to files: for tests of
// what the whole program does at launch (exit codes, one-line messages, two copies at once).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

class GameProcess {
public:
    // Starts `hoplark args...`; output lands in `<outputStem>.out` and `<outputStem>.err`.
    GameProcess(const std::vector<std::string>& args, std::filesystem::path outputStem)
        : stem_(std::move(outputStem)) {
        pid_ = fork();
        if (pid_ == 0) {
            std::freopen(File(".out").c_str(), "w", stdout);
            std::freopen(File(".err").c_str(), "w", stderr);
            std::vector<char*> argv;
            static char program[] = HOPLARK_BINARY_DIR "/src/hoplark";
            argv.push_back(program);
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program, argv.data());
            _exit(127);
        }
    }
    ~GameProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The exit code, or minus the signal that ended it.
    int Wait() {
        if (exited_) return code_;
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return code_;
    }
    void Kill() {
        kill(pid_, SIGKILL);
        Wait();
    }
    std::string out() const { return Read(File(".out")); }
    std::string err() const { return Read(File(".err")); }

    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path File(const char* suffix) const {
        std::filesystem::path p = stem_;
        p += suffix;
        return p;
    }

    std::filesystem::path stem_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int code_ = 0;
};

// How a run of the game that has ended went, and what it printed.
struct Finished {
    int exitCode = -1;  // minus the signal that ended it, as GameProcess::Wait gives
    std::string out, err;
};

// Runs `hoplark args...` to its end, its output going through `<outputStem>.out` and `.err`.
inline Finished RunGameToEnd(const std::vector<std::string>& args, const std::filesystem::path& outputStem) {
    GameProcess game(args, outputStem);
    Finished finished;
    finished.exitCode = game.Wait();
    finished.out = game.out();
    finished.err = game.err();
    return finished;
}

}  // namespace testsupport
