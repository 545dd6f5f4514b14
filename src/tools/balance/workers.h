#pragma once
// Child processes for the balancing runs: at most `concurrency` at once, each with its output in a file
// and a wall-clock limit. A child past its limit is killed (SIGKILL) and reported as hung; one that dies
// by a signal or cannot be started is reported as such. Nothing a child does can stop the others or
// block the caller past the slowest child's limit.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tools/balance/run_trace.h"

namespace balance {

struct WorkerJob {
    std::vector<std::string> argv;  // argv[0]: the program's path
    std::vector<std::string> env;   // "NAME=value", over the caller's own environment
    std::string outputFile;         // the child's stdout and stderr (stdin is /dev/null)
    double wallLimitSeconds = 0;    // 0: no limit
    // Run just before the start (making the job's folder, say); a non-empty answer is why it cannot start,
    // and the job is reported as an error exit (127) with that line.
    std::function<std::string()> prepare;
};

struct WorkerResult {
    WorkerExit exit;
    double wallSeconds = 0;
};

class WorkerPool {
public:
    // Called on the caller's thread as each job ends, in the order they end.
    using DoneFn = std::function<void(std::size_t jobIndex, const WorkerResult&)>;
    // Polled between checks; true stops starting jobs and kills the running ones (their results are not
    // reported).
    using StopFn = std::function<bool()>;

    // Runs every job; returns false when stopped before all ended.
    static bool Run(const std::vector<WorkerJob>& jobs, int concurrency, const DoneFn& onDone,
                    const StopFn& stopRequested = {});
};

// The last non-empty line of a text file, at most `maxChars` long ("" when none).
std::string LastLineOf(const std::string& file, std::size_t maxChars = 300);

}  // namespace balance
