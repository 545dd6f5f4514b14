#pragma once
// `hoplark --verify-worker redis://HOST:PORT [--claim-after S]`: a verifier of the shared board's
// reports (src/verify/verify_worker.h), until SIGINT or SIGTERM. The address follows --leaderboard's rules.
#include "runtime/options.h"

namespace hl {

int RunVerifyWorkerCommand(const RunOptions& options);

}  // namespace hl
