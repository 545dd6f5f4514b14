// Cost of stepping running tweens each frame, and heap use in steady state (should be none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"
#include "support/alloc_counter.h"


namespace {

using namespace hl;

// A frame of the engine with `count` obstacle-like tweens running (ping-pong moves, endless spins,
// value fades with an update callback), against the same frame with none.
void BM_FrameWithTweens(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Engine engine;
    std::vector<GameObject*> objects;
    float sink = 0;
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Obstacle");
        objects.push_back(go);
        switch (i % 3) {
            case 0: Tween::MoveLocalX(*go, 3.0f, 1.5f).SetEase(Ease::InOutQuad).SetLoopPingPong(); break;
            case 1: Tween::RotateAroundZ(*go, 90.0f, 2.0f).SetRepeat(-1); break;
            default:
                Tween::Value(*go, 0.0f, 1.0f, 0.7f).SetLoopPingPong().OnUpdate([&sink](float v) { sink += v; });
                break;
        }
    }
    for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60);
    const long before = bench::Allocations();
    for (auto _ : state) {
        engine.Frame(1.0 / 60);
        benchmark::DoNotOptimize(sink);
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameWithTweens)->Arg(0)->Arg(100)->Arg(1000);

// Start, run to the end and recycle short tweens, as panels and coins do every few frames.
void BM_StartAndFinish(benchmark::State& state) {
    Engine engine;
    GameObject* go = GameObject::Create("Panel");
    int done = 0;
    for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60);
    const long before = bench::Allocations();
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) Tween::Scale(*go, {1, 1, 1}, 0.01f).OnComplete([&done] { ++done; });
        engine.Frame(1.0 / 60);
    }
    benchmark::DoNotOptimize(done);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StartAndFinish);

}  // namespace

BENCHMARK_MAIN();
