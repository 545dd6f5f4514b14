#pragma once
// How much of the game log the console shows; the trace keeps every warning and error whatever this says.
#include "platform/engine/log.h"

namespace hl {

void SetConsoleLevel(LogLevel lowest);

}  // namespace hl
