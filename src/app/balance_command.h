#pragma once
// `hoplark --balance ...`: the balancing report (tools/balance/balance.h), with this program's own paths.

namespace hl {

// True when the command line asks for the balancing report.
bool WantsBalance(int argc, char** argv);
// Runs it; returns the exit code.
int RunBalanceCommand(int argc, char** argv);

}  // namespace hl
