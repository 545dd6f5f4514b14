#pragma once
// The command line of both runtimes.
#include <optional>
#include <string>

#include "runtime/options.h"

namespace hl {

// Parses argv; on bad arguments returns nothing and fills `message` (one line) and `exitCode`. The folders
// left unset are the defaults of platform/user_folders.h.
std::optional<RunOptions> ParseCommandLine(int argc, char** argv, std::string& message, int& exitCode);

}  // namespace hl
