// The game service's boards. Embedded: one score report and the two-step read (own all-time entry,
// weekly top four) on the SQLite file, completions delivered as the frame loop would; plus the
// frame step of the service when idle (allocations per frame must stay 0).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <spdlog/spdlog.h>

#include "engine/core/platform_state.h"
#include "platform/local/game_service/embedded_service.h"

namespace {

std::filesystem::path FreshDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hoplark-bench-board-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    hl::Platform().persistentDataPath = pattern;
    return pattern;
}

void BM_EmbeddedReportAndRead(benchmark::State& state) {
    spdlog::set_level(spdlog::level::err);
    const auto dir = FreshDirectory();
    {
        hl::gameservice::EmbeddedGameService service;
        service.Authenticate(nullptr);
        service.Tick();
        std::int64_t score = 0;
        int rows = 0;
        for (auto _ : state) {
            service.ReportScore("skylet.score", ++score, nullptr);
            service.LoadScores({"skylet.score", 1, hl::LeaderboardTimeScope::AllTime},
                               [&](const auto&, const auto& own, const auto&) { rows += own ? 1 : 0; });
            service.Tick();
            service.LoadScores({"skylet.score", 4, hl::LeaderboardTimeScope::Week},
                               [&](const auto& top, const auto&, const auto&) { rows += static_cast<int>(top.size()); });
            service.Tick();
        }
        benchmark::DoNotOptimize(rows);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EmbeddedReportAndRead)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_EmbeddedIdleFrameStep(benchmark::State& state) {
    const auto dir = FreshDirectory();
    {
        hl::gameservice::EmbeddedGameService service;
        service.Authenticate(nullptr);
        service.Tick();
        for (auto _ : state) {
            service.Tick();
            service.screens().Draw();
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EmbeddedIdleFrameStep)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
