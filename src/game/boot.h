#pragma once
// Builds the game in a fresh engine: loads the splash scene, which starts everything else.
#include "runtime/options.h"

namespace game {
void Boot(const hl::RunOptions& options);
}
