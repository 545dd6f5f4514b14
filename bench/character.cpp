// The character screen: UI frame cost and whole-frame cost with the full grid shown (the flag tab's
// 50 items), heap allocations per frame once shown, the time of the panel's Show, and the start-up
// Create that builds every item button.
#include <benchmark/benchmark.h>

#include <filesystem>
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
#include "ui/ks_ui_container.h"
#include "ui/screens/ks_ui_character_panel.h"

namespace {

namespace fs = std::filesystem;
using game::KSGameState;
using game::KSUICharacterPanel;

struct Game {
    fs::path dir;
    std::unique_ptr<hl::Engine> engine;
    Game() {
        dir = fs::temp_directory_path() / ("hl_bench_character_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        hl::Resources::SetRoot(HOPLARK_RESOURCE_DIR);
        hl::Platform().persistentDataPath = (dir / "data").string();
        hl::Platform().screenWidth = 1080;
        hl::Platform().screenHeight = 1920;
        hl::Random::InitState(3);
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
    void Frame() { engine->Frame(engine->DesiredFrameSeconds()); }
    void RunFor(double s) {
        for (double t = 0; t < s; t += engine->DesiredFrameSeconds()) Frame();
    }
    bool RunUntil(KSGameState state, double limit) {
        for (double t = 0; t < limit; t += engine->DesiredFrameSeconds()) {
            if (gm() && gm()->currGameState == state) return true;
            Frame();
        }
        return gm() && gm()->currGameState == state;
    }
    // Home, then the character screen on the flag tab: every cell of the grid in use.
    bool OpenFullGrid() {
        if (!RunUntil(KSGameState::Home, 10)) return false;
        RunFor(1.0);
        KSUICharacterPanel* panel = KSUICharacterPanel::Instance;
        if (!panel || !panel->flagTab()) return false;
        game::KSUIContainer::Instance->HideLastShownScenePanel(false);
        panel->Show();
        panel->flagTab()->OnClick();
        RunFor(1.5);
        return game::KSUICharacterScrollView::Instance->shownItemCount() == 50;
    }
};

void BM_CharacterPanelUiFrame(benchmark::State& state) {
    Game g;
    if (!g.OpenFullGrid()) {
        state.SkipWithError("no character screen");
        return;
    }
    hl::CanvasDrawList list;
    for (int i = 0; i < 10; ++i) {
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
    // Read before the counter's own map entry is made.
    const double allocations = static_cast<double>(bench::Allocations() - before);
    state.counters["allocs_per_frame"] = allocations / static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(list.triangleCount());
}
BENCHMARK(BM_CharacterPanelUiFrame)->Unit(benchmark::kMicrosecond);

// The whole headless frame while the screen is shown: world, managers, panel and grid, UI.
void BM_CharacterPanelEngineFrame(benchmark::State& state) {
    Game g;
    if (!g.OpenFullGrid()) {
        state.SkipWithError("no character screen");
        return;
    }
    g.RunFor(10.0);  // past the start-up work that is still going on (the advert formats set themselves up)
    const long long before = bench::Allocations();
    for (auto _ : state) g.Frame();
    // Read before the counter's own map entry is made.
    const double allocations = static_cast<double>(bench::Allocations() - before);
    state.counters["allocs_per_frame"] = allocations / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CharacterPanelEngineFrame)->Unit(benchmark::kMicrosecond);

// Show on a hidden panel (the restore check runs on the first one only, as in play).
void BM_CharacterPanelShow(benchmark::State& state) {
    Game g;
    if (!g.OpenFullGrid()) {
        state.SkipWithError("no character screen");
        return;
    }
    KSUICharacterPanel* panel = KSUICharacterPanel::Instance;
    for (auto _ : state) {
        state.PauseTiming();
        panel->Hide(true);
        g.RunFor(0.4);
        state.ResumeTiming();
        panel->Show();
    }
}
BENCHMARK(BM_CharacterPanelShow)->Unit(benchmark::kMillisecond);

// The first Show of a launch, with the cloud restore over the whole catalogue.
void BM_CharacterPanelFirstShow(benchmark::State& state) {
    Game g;
    if (!g.OpenFullGrid()) {
        state.SkipWithError("no character screen");
        return;
    }
    KSUICharacterPanel* panel = KSUICharacterPanel::Instance;
    for (auto _ : state) {
        state.PauseTiming();
        panel->Hide(true);
        g.RunFor(0.4);
        panel->needCheckRestorePurchases = true;
        state.ResumeTiming();
        panel->Show();
    }
}
BENCHMARK(BM_CharacterPanelFirstShow)->Unit(benchmark::kMillisecond);

// Create at start-up: the tabs, the 50 item buttons from their template, the two other panels.
void BM_CharacterPanelCreate(benchmark::State& state) {
    Game g;
    if (!g.RunUntil(KSGameState::Home, 10)) {
        state.SkipWithError("no home screen");
        return;
    }
    KSUICharacterPanel* panel = KSUICharacterPanel::Instance;
    auto* grid = game::KSUICharacterScrollView::Instance;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto* b : grid->arrItemBtn) hl::GameObject::Destroy(&b->gameObject());
        grid->arrItemBtn.clear();
        g.Frame();
        state.ResumeTiming();
        panel->Create();
    }
    state.counters["item_buttons"] = static_cast<double>(grid->arrItemBtn.size());
}
BENCHMARK(BM_CharacterPanelCreate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
