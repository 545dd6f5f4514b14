#pragma once
// The command line of both runtimes.
#include <optional>
#include <string>

#include "runtime/options.h"

namespace hl {

// Parses argv; on bad arguments returns nothing and fills `message` (one line) and `exitCode`.
std::optional<RunOptions> ParseCommandLine(int argc, char** argv, std::string& message, int& exitCode);
// The user's data directory for saves when --data-dir is not given.
std::string DefaultDataDirectory();

}  // namespace hl
