#pragma once
// `hoplark --replay FILE`: plays a run record back in the window or headless, then says whether the replay
// gave the run's score and deaths (exit 0) or went another way (exit 1); a record that cannot be read
// ends with its reason and exit 2. A replay reads no saves and takes no data folder lock.
#include "runtime/options.h"

namespace hl {

int PlayReplay(const RunOptions& options);

}  // namespace hl
