#pragma once
// What one balancing run did, read from the trace its worker wrote, and how the run ended.
//
// A run is the first play of a fresh launch: from the first `state` PlayBegin up to the first `death`
// (or to `run_end` when the time cap came first). Read from the trace:
//   score  the highest `score` in the run        wave   the highest `wave_begin` wave (0: none began)
//   coins  the `coins` changes with source "play" playSeconds  PlayBegin to the death or the end
//   death  `cause` ("obstacle", "dead line") and, for an obstacle, its kind (`obstacle`)
// Lines that are not JSON are counted and skipped: a worker killed mid-write leaves a cut last line.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace balance {

enum class RunOutcome {
    Died,       // the run ended in a death
    TimeCap,    // still alive when the simulated time ran out
    NoRun,      // the launch ended before a run began
    Crashed,    // ended by a signal, or its trace stops before the launch's end
    Hung,       // past the wall-clock limit: killed
    ErrorExit,  // exited with an error code (cannot start, bad arguments)
};
// The outcome's name in the report's files: died, time_cap, no_run, crashed, hung, error_exit.
std::string_view ToString(RunOutcome outcome);
// The run counted in the score, wave and coin figures (it was played to its end or to the cap).
inline bool IsPlayed(RunOutcome o) { return o == RunOutcome::Died || o == RunOutcome::TimeCap; }

// The facts of a trace, before the worker's exit is known.
struct TraceFacts {
    bool started = false;   // a PlayBegin came
    bool died = false;
    bool ended = false;     // `run_end`: the launch finished its frame loop
    std::int64_t score = 0;
    int wave = 0;
    int coins = 0;
    double playBeginAt = 0;  // unscaled seconds since launch
    double endAt = 0;        // the death, else run_end, else the last line
    std::string cause;       // of the death
    std::string obstacle;    // kind of the obstacle that killed; empty for other causes
    std::string lastError;   // text of the last `log` error, for the report of a failed run
    int badLines = 0;
};
TraceFacts ReadTraceFacts(std::istream& in);

// How the worker process ended.
struct WorkerExit {
    bool killedAsHung = false;
    int signal = 0;     // > 0: ended by this signal
    int exitCode = 0;   // when not signalled
    std::string lastOutputLine;  // the worker's last non-empty line of stdout/stderr
};

struct RunSummary {
    RunOutcome outcome = RunOutcome::NoRun;
    std::int64_t score = 0;
    int wave = 0;
    int coins = 0;
    double playSeconds = 0;
    std::string deathCause;
    std::string obstacle;
    std::string problem;  // for a failed run: what went wrong, one line
    double coinsPerMinute() const { return playSeconds > 0 ? coins * 60.0 / playSeconds : 0.0; }
};
// Puts the trace's facts and the worker's exit together.
RunSummary Summarise(const TraceFacts& facts, const WorkerExit& exit);

}  // namespace balance
