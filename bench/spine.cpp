// Cost of AddCoin with its flush, and of the start-up work from KSGameManager.Create to HomeBegin
// without the splash's fixed fades.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/ks_data_manager.h"
#include "engine/core/platform_state.h"
#include "game/ks_game_manager.h"
#include "platform/engine.h"
#include "platform/save_file.h"

namespace {

std::filesystem::path FreshDir() {
    // mkdtemp swaps the six trailing X characters in place for a unique name and creates the
    // folder, so the pattern must be a writable string and ends up holding the real path. On
    // failure the process aborts, since there is then no folder to hold the saves.
    std::string pattern = (std::filesystem::temp_directory_path() / "hoplark-bench-spine-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

void BM_AddCoin(benchmark::State& state) {
    const auto dir = FreshDir();
    hl::Platform().persistentDataPath = dir.string();
    hl::SaveFile::SetDataDirectory(dir);
    {
        // The engine lives in this inner block, so it is gone before CloseAll and remove_all take
        // the save files away.
        hl::Engine engine;
        auto* data = hl::GameObject::Create("Data")->AddComponent<game::KSDataManager>();
        data->Create();
        for (auto _ : state) data->AddCoin(1, "bench");
        benchmark::DoNotOptimize(data->GetCurrCoin());
        engine.Quit();
    }
    hl::SaveFile::CloseAll();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AddCoin)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Main scene loaded, then Create, the five start-up frames and the first home state.
void BM_StartUpToHomeBegin(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const auto dir = FreshDir();
        // Each iteration gets an empty save folder, so every start-up here begins without earlier
        // progress.
        hl::Platform().persistentDataPath = dir.string();
        hl::SaveFile::SetDataDirectory(dir);
        hl::Resources::UnloadUnusedAssets();
        auto engine = std::make_unique<hl::Engine>();
        hl::Scene::LoadAdditive("Main");
        state.ResumeTiming();

        game::KSGameManager::Instance->Create();
        for (int i = 0; i < 4; ++i) engine->Frame(1.0 / 60);
        game::KSGameManager::Instance->FinishStartSplashPanel();
        if (game::KSGameManager::Instance->currGameState != game::KSGameState::HomeBegin) state.SkipWithError("no HomeBegin");

        state.PauseTiming();
        // The order matters: the engine quits and is destroyed while its save files are still
        // open, and the folder goes last.
        engine->Quit();
        engine.reset();
        hl::SaveFile::CloseAll();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
}
// The iteration count is fixed because set-up and tear-down are paused out of the timing; a count
// chosen from timed work alone could make the real run far longer.
BENCHMARK(BM_StartUpToHomeBegin)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
