#pragma once
// Plays a record from outside back in a child process, `hoplark --headless --replay FILE`, under a time
// limit: a record that crashes the replay, hangs it or eats memory takes down only the child, never the
// worker. The child dies with the worker (PR_SET_PDEATHSIG), writes no core, and its output is read up to
// a few kilobytes. One sandbox plays one record at a time.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace verify {

struct SandboxOutcome {
    enum class Kind { Matched, WentAnotherWay, Unreadable, Crashed, TimedOut, CannotStart };
    Kind kind = Kind::CannotStart;
    std::string detail;  // the child's last line, or what went wrong
};

class ReplaySandbox {
public:
    // `program`: the game binary; `resources`: its --resources, empty for its own.
    ReplaySandbox(std::string program, std::string resources);
    ~ReplaySandbox();
    ReplaySandbox(const ReplaySandbox&) = delete;
    ReplaySandbox& operator=(const ReplaySandbox&) = delete;

    SandboxOutcome Play(std::string_view record, std::chrono::milliseconds limit);

    // How long a record may take: a base for the child's start, and a twentieth of its play.
    static std::chrono::milliseconds LimitFor(double playSeconds);

    static constexpr std::size_t MaxOutputBytes = 4096;

private:
    std::string program_, resources_;
    std::filesystem::path scratch_;  // a private folder for the record file
};

}  // namespace verify
