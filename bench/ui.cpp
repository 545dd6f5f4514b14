// UI frame cost of the home and result screens: layout, event handling, text and draw-list building
// (no GPU), and heap allocations per frame once the screen is shown.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "data/ks_data_manager.h"
#include "engine/core/platform_state.h"
#include "game/boot.h"
#include "game/ks_game_manager.h"
#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "platform/save_file.h"
#include "support/alloc_counter.h"

namespace {

namespace fs = std::filesystem;
using game::KSGameState;

// A whole game booted on a private save folder. It works through static state such as Platform and
// KSGameManager::Instance, so two of these must not be alive at once.
struct Game {
    fs::path dir;
    std::unique_ptr<hl::Engine> engine;
    Game() {
        // The process id keeps two concurrent benchmark processes apart; the removal below clears
        // what an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("hl_bench_ui_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        hl::Resources::SetRoot(HOPLARK_RESOURCE_DIR);
        hl::Platform().persistentDataPath = (dir / "data").string();
        hl::Platform().screenWidth = 1080;
        hl::Platform().screenHeight = 1920;
        hl::Random::InitState(3);
        // The resource root, data path, screen size and random seed above are in place before the
        // engine and Boot run.
        engine = std::make_unique<hl::Engine>();
        game::Boot({});
    }
    ~Game() {
        engine->Quit();
        engine.reset();
        hl::SaveFile::CloseAll();
        fs::remove_all(dir);
    }
    game::KSGameManager* gm() { return game::KSGameManager::Instance; }
    // Time here is simulated, not waited for. The step is asked for again each round, so a change
    // of frame rate is followed, and the last frame may overshoot s by less than one step.
    void RunFor(double s) {
        for (double t = 0; t < s; t += engine->DesiredFrameSeconds()) engine->Frame(engine->DesiredFrameSeconds());
    }
    bool RunUntil(KSGameState state, double limit) {
        // The state is tested before each frame, so a state already reached costs no frame; the
        // test after the loop catches one reached by the very last frame. A missing manager counts
        // as not there yet.
        for (double t = 0; t < limit; t += engine->DesiredFrameSeconds()) {
            if (gm() && gm()->currGameState == state) return true;
            engine->Frame(engine->DesiredFrameSeconds());
        }
        return gm() && gm()->currGameState == state;
    }
};

void RunUiFrames(benchmark::State& state, Game& g) {
    hl::CanvasDrawList list;
    for (int i = 0; i < 10; ++i) {  // warm the glyph atlas and the reserved lists
        list.BeginFrame(1.0f);
        hl::EventSystem::Process();
        hl::EventSystem::DrawAll(list);
    }
    const long long before = bench::Allocations();
    for (auto _ : state) {
        list.BeginFrame(1.0f);
        hl::EventSystem::Process();
        hl::EventSystem::DrawAll(list);
        benchmark::DoNotOptimize(list.triangleCount());
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(list.triangleCount());
    (void)g;
}

void BM_HomeScreenUiFrame(benchmark::State& state) {
    Game g;
    if (!g.RunUntil(KSGameState::Home, 10)) {
        state.SkipWithError("no home screen");
        return;
    }
    // Two simulated seconds pass before measuring, so the frames right after the change to Home
    // are left out.
    g.RunFor(2.0);
    RunUiFrames(state, g);
}
BENCHMARK(BM_HomeScreenUiFrame)->Unit(benchmark::kMicrosecond);

void BM_ResultScreenUiFrame(benchmark::State& state) {
    Game g;
    if (!g.RunUntil(KSGameState::Home, 10)) {
        state.SkipWithError("no home screen");
        return;
    }
    // The result screen is reached by playing through the states: leave home, start play, set a
    // score, die, end the run. A step that fails on the way shows up at the check for Result
    // below.
    g.gm()->StartHomeEndState();
    g.RunUntil(KSGameState::Play, 4);
    game::KSDataManager::Instance->SetCurrentScore(12345);
    g.gm()->StartPlayDeadBeginState();
    g.RunFor(0.4);
    // The state may have moved on by itself during the 0.4 seconds, so the run is ended by hand
    // only if it is still in PlayDeadBegin.
    if (g.gm()->currGameState == KSGameState::PlayDeadBegin) g.gm()->StartPlayEndState();
    if (!g.RunUntil(KSGameState::Result, 3)) {
        state.SkipWithError("no result screen");
        return;
    }
    g.RunFor(4.0);
    RunUiFrames(state, g);
}
BENCHMARK(BM_ResultScreenUiFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
