/*
 * Turns the command-line options into worker settings, then hands control to
 * verify::RunVerifyWorker, whose result becomes the exit code. An unusable address or an unknown
 * program path prints its reason and returns 2 before any signal handling changes. SIGINT and
 * SIGTERM set the shared flag that the worker receives.
 */
#include "app/verify_worker_command.h"

#include <csignal>
#include <cstdio>

#include "app/install_paths.h"
#include <atomic>
#include "platform/local/game_service/redis_service.h"
#include "verify/verify_worker.h"

namespace hl {

namespace {
std::atomic<bool> g_stop{false};
extern "C" void StopWorker(int) { g_stop = true; }
}  // namespace

int RunVerifyWorkerCommand(const RunOptions& options) {
    std::optional<redis::Endpoint> endpoint;
    std::string error;
    if (!gameservice::SharedBoardEndpoint(options.verifyWorkerUrl, endpoint, error) || !endpoint) {
        std::fprintf(stderr, "hoplark: --verify-worker: %s\n", error.empty() ? "no server address" : error.c_str());
        return 2;
    }
    verify::WorkerOptions worker;
    worker.endpoint = std::move(*endpoint);
    worker.claimAfter = std::chrono::milliseconds(static_cast<std::int64_t>(options.claimAfterSeconds * 1000));
    worker.program = ExecutablePath();
    worker.resources = options.resourceDir;
    if (worker.program.empty()) {
        std::fprintf(stderr, "hoplark: --verify-worker: cannot find this program's own path to replay with\n");
        return 2;
    }
    struct sigaction stop{};
    stop.sa_handler = StopWorker;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    // With SIGPIPE ignored, writing to a connection the other side has closed fails with an error
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    return verify::RunVerifyWorker(worker, g_stop);
}

}  // namespace hl
