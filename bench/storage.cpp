// Cost of the player's durable writes: the coin write (protected SetInt + Save) and a save-file
// 64-bit write. Each is one synced SQLite transaction; report the median.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <spdlog/spdlog.h>

#include "platform/obscured.h"
#include "platform/save_file.h"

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

}  // namespace

BENCHMARK_MAIN();
