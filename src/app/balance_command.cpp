/*
 * Spots the balancing flag at any position, then passes the same arguments to the balance tool,
 * together with this executable's path, its resource folder and its version.
 */
#include "app/balance_command.h"

#include <cstdio>
#include <string_view>

#include "app/install_paths.h"
#include "tools/balance/balance.h"

namespace hl {

bool WantsBalance(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--balance") return true;
    return false;
}

int RunBalanceCommand(int argc, char** argv) {
    std::string message;
    int exitCode = 0;
    const auto options = balance::ParseBalanceCommandLine(argc, argv, message, exitCode);
    if (!options) {
        // No options need not mean failure: with exit code 0 the message is the wanted output and
        // goes to stdout.
        std::fprintf(exitCode == 0 ? stdout : stderr, "%s\n", message.c_str());
        return exitCode;
    }
    const std::string self = ExecutablePath();
    if (self.empty()) {
        std::fprintf(stderr, "hoplark: cannot find this program's own path to start the runs with\n");
        return 1;
    }
    const auto resources = FindResourceRoot(options->resourceDir, self, message);
    if (!resources) {
        std::fprintf(stderr, "%s\n", message.c_str());
        // A folder named by the user that can't be used gives 2, a failed search 1.
        return options->resourceDir.empty() ? 1 : 2;
    }
    return balance::RunBalance(*options, {self, *resources, std::string("hoplark ") + HOPLARK_VERSION});
}

}  // namespace hl
