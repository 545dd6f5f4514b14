// Cost of the player's writes: the coin write (protected SetInt + Save) and a save-file 64-bit write,
// each one SQLite transaction that the save thread syncs afterwards; report the median. And the play
// world's frames with a coin pickup (which stores the balance as the game's AddCoin does) against the
// frames without one: the 99th percentile of each frame's work time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/engine.h"
#include "platform/obscured.h"
#include "platform/save_file.h"
#include "support/play_world.h"
#include "world/ks_background_manager.h"
#include "world/ks_play_manager.h"
#include "world/ks_td_autoplay.h"
#include "world/ks_td_container.h"
#include "world/ks_ui_play_touch_input.h"
#include "world/ks_world_flow.h"

namespace {

std::filesystem::path FreshDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hoplark-bench-storage-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    // The directory and the key are static settings shared by the whole process, so each benchmark
    // that touches storage calls this before its first read or write.
    hl::SaveFile::SetDataDirectory(pattern);
    hl::ObscuredPrefs::SetCryptoKey("bench-key");
    return pattern;
}

void BM_CoinWrite(benchmark::State& state) {
    auto dir = FreshDirectory();
    int coin = 0;
    for (auto _ : state) {
        // The value grows each round, so no write repeats the one already stored.
        hl::ObscuredPrefs::SetInt("coin", ++coin);
        hl::ObscuredPrefs::Save();
    }
    // The files are closed before their folder is deleted.
    hl::SaveFile::CloseAll();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CoinWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveFileInt64(benchmark::State& state) {
    auto dir = FreshDirectory();
    std::int64_t score = 0;
    for (auto _ : state) hl::SaveFile::Save("bestScore", ++score);
    hl::SaveFile::CloseAll();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveFileInt64)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CoinRead(benchmark::State& state) {
    auto dir = FreshDirectory();
    // Set once outside the loop, so that only reads are timed.
    hl::ObscuredPrefs::SetInt("coin", 1234);
    for (auto _ : state) benchmark::DoNotOptimize(hl::ObscuredPrefs::GetInt("coin"));
    hl::SaveFile::CloseAll();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CoinRead)->Unit(benchmark::kMicrosecond);

void BM_ObscuredIntRead(benchmark::State& state) {
    hl::ObscuredInt value = 1234;
    for (auto _ : state) {
        // Passing the variable itself makes the compiler assume it may have changed, so the read
        // below can't be folded into the constant 1234 or moved out of the loop.
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(value.Get());
    }
}
// With no unit given, the library reports nanoseconds.
BENCHMARK(BM_ObscuredIntRead);

// The world's stand-in flow, storing the balance on every pickup as the game's data store does.
class StoringFlow : public game::KSTDLocalFlow {
public:
    void AddCoin(int value) override {
        game::KSTDLocalFlow::AddCoin(value);
        hl::ObscuredPrefs::SetInt("coin", GetCoin());
        hl::Preferences::Save();
        hl::ObscuredPrefs::Save();
        ++pickups;
    }
    int pickups = 0;
};

double Percentile(std::vector<float> v, double p) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// Ten simulated minutes of the built-in player (as bench_world, one-tap): each Play frame's work time,
// split by whether a coin was picked up in it.
void BM_PlayFrameCoinPickup(benchmark::State& state) {
    auto dir = FreshDirectory();
    std::vector<float> plain, pickup;
    for (auto _ : state) {
        hl::Engine engine;
        StoringFlow flow;
        game::KSTDAutoplayer player;
        benchsupport::BuildPlayWorld(flow, game::KSPlayMode::UpOneTap, 1);
        game::KSGameState since = game::KSGameState::None;
        float enteredAt = 0;
        for (int frame = 0; frame < 10 * 60 * 60; ++frame) {
            const game::KSGameState s = flow.currGameState();
            if (s != since) {
                since = s;
                enteredAt = hl::Time::time();
            }
            const float in = hl::Time::time() - enteredAt;
            if (s == game::KSGameState::Home && in >= 0.5f) flow.StartHomeEndState();
            else if (s == game::KSGameState::Result && in >= 0.5f) flow.GoHome();
            player.BeforeFrame();
            const int before = flow.pickups;
            const auto t0 = std::chrono::steady_clock::now();
            engine.Frame(1.0 / 60);
            const float us = std::chrono::duration<float, std::micro>(std::chrono::steady_clock::now() - t0).count();
            if (flow.currGameState() != game::KSGameState::Play) continue;
            (flow.pickups != before ? pickup : plain).push_back(us);
        }
        game::KSTDFlow::Set(nullptr);
    }
    state.counters["pickups"] = static_cast<double>(pickup.size());
    state.counters["plain_p99_us"] = Percentile(plain, 0.99);
    state.counters["pickup_p50_us"] = Percentile(pickup, 0.5);
    state.counters["pickup_p99_us"] = Percentile(pickup, 0.99);
    state.counters["pickup_max_us"] = Percentile(pickup, 1.0);
    hl::SaveFile::CloseAll();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayFrameCoinPickup)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
