// Load test of the shared board on a local redis-server (started here on a free loopback port):
// 10,000 players report a score and read their rank and the weekly top four, from 16 clients at once,
// each with its own connection. Reported: operations per second (a report and the reads of rank and
// top four, sent together on one connection), and the p50/p99 time of one operation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "../tests/support/redis_server.h"
#include "platform/local/game_service/redis_service.h"

namespace {

constexpr int Players = 10000;
constexpr int Clients = 16;

// Polls the connection until idle, sleeping on its socket in between (a client with no frame to draw).
void Settle(hl::gameservice::RedisGameService& s) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        s.Tick();
        if (s.idle()) break;
        s.connection().WaitForTraffic(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < until);
    s.Tick();
}

void BM_SharedBoard(benchmark::State& state) {
    spdlog::set_level(spdlog::level::err);
    testsupport::RedisServer server;
    if (!server.ok()) {
        state.SkipWithError("redis-server could not be started");
        return;
    }
    for (auto _ : state) {
        std::vector<std::vector<double>> latencies(Clients);
        std::atomic<int> failures{0};
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < Clients; ++c) {
            clients.emplace_back([&, c] {
                hl::redis::Endpoint e;
                e.port = server.port();
                std::mt19937 random(static_cast<unsigned>(c + 1));
                std::uniform_int_distribution<std::int64_t> score(0, 100000);
                for (int p = c; p < Players; p += Clients) {
                    hl::gameservice::RedisGameService s(e, "player" + std::to_string(p), "Lark " + std::to_string(p));
                    s.Authenticate(nullptr);
                    Settle(s);
                    const auto t0 = std::chrono::steady_clock::now();
                    bool ok = false;
                    // One connection keeps the order, so the reads that follow see the report.
                    s.ReportScore("skylet.score", score(random), [&](bool r, const std::string&) { ok = r; });
                    std::size_t rows = 0;
                    s.LoadScores({"skylet.score", 1, hl::LeaderboardTimeScope::AllTime},
                                 [&](const auto&, const auto& own, const auto&) { ok = ok && own; });
                    s.LoadScores({"skylet.score", 4, hl::LeaderboardTimeScope::Week},
                                 [&](const auto& top, const auto&, const auto&) { rows = top.size(); });
                    Settle(s);
                    const auto t1 = std::chrono::steady_clock::now();
                    if (!ok || rows == 0) ++failures;
                    latencies[c].push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
                }
            });
        }
        for (auto& t : clients) t.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::vector<double> all;
        for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        state.counters["ops_per_s"] = static_cast<double>(all.size()) / seconds;
        state.counters["p50_us"] = all[all.size() / 2];
        state.counters["p99_us"] = all[all.size() * 99 / 100];
        state.counters["failures"] = failures.load();
        state.counters["players"] = std::stod(server.Run({"ZCARD", hl::gameservice::RedisGameService::AllTimeKey("skylet.score")}));
    }
}
BENCHMARK(BM_SharedBoard)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
