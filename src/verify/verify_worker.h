#pragma once
// `hoplark --verify-worker redis://HOST:PORT`: one verifier of the shared board's reports. Any number run
// side by side, on any machines, as consumers of one group on the reports stream (verify_protocol.h):
//
//   1. claim a report another worker left unacknowledged for `claimAfter` (XAUTOCLAIM), else read a new
//      one (XREADGROUP, blocking a second at most);
//   2. judge it (Judge): the fields, the record (decoded and checked before anything plays it), the
//      build, the claimed score against the record's, the record's player and run against the report's
//      and the announcement's, the pace against the server's clock both ways, and last the replay itself
//      in a sandboxed child process;
//   3. write the result: an accepted score claims its run's report (AcceptedKey; a report of a run already
//      accepted is rejected) and goes to the all-time and weekly boards (ZADD GT of the report's player,
//      the week of the report's server time), a rejected report goes to the rejections with its reason;
//      either way the result key the game polls;
//   4. only then acknowledge (XACK) and delete the entry, so a worker killed on the way loses nothing.
// A server that is down is waited for; the worker stops on SIGINT or SIGTERM between reports.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/local/redis/redis_connection.h"
#include "verify/replay_sandbox.h"
#include "verify/verify_protocol.h"

namespace verify {

struct Verdict {
    // Retry: the worker's own trouble (the replay could not be started), not the record's.
    enum class Kind { Accepted, Rejected, Retry };
    Kind kind = Kind::Rejected;
    std::string reason;  // why not
    std::uint32_t deaths = 0;  // an accepted record's, which with its run names what the verdict claims
    bool accepted() const { return kind == Kind::Accepted; }
};

// The verdict on one report filed at `reportMs` (server clock) for a run that began at `startMs`
// (nothing when no start was announced, or it expired).
Verdict Judge(const Report& report, std::optional<std::int64_t> startMs, std::int64_t reportMs, ReplaySandbox& sandbox);

struct WorkerOptions {
    hl::redis::Endpoint endpoint;
    std::string consumer;  // empty: host name and process id
    std::chrono::milliseconds claimAfter{60000};
    std::string program;    // the game binary that replays
    std::string resources;  // its --resources, empty for its own
};

// Runs until `stop` is set; 0 after a clean stop, 2 when the server refuses the group.
int RunVerifyWorker(const WorkerOptions& options, const std::atomic<bool>& stop);

}  // namespace verify
