// Frame time of the renderer on this machine's GL (software on most CI): 300 cubes, 34 wall rows of
// 5 blocks, a trail and 3 particle systems, drawn offscreen at 540x960 and 1080x1920.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include <epoxy/gl.h>

#include "engine/core/platform_state.h"
#include "platform/engine.h"
#include "runtime/desktop/gl_context.h"
#include "runtime/desktop/gl_renderer.h"
#include "runtime/desktop/test_scene.h"
#include "support/alloc_counter.h"

namespace {

struct Gpu {
    hl::GlWindow gl;
    hl::GlRenderer renderer;
    bool ok = false;
};

Gpu& SharedGpu() {
    static Gpu gpu;
    static bool tried = false;
    if (tried) return gpu;
    tried = true;
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return gpu;
    if (!hl::CreateGlWindow("bench", 16, 16, SDL_WINDOW_HIDDEN, gpu.gl)) return gpu;
    SDL_GL_SetSwapInterval(0);
    gpu.ok = gpu.renderer.Init();
    return gpu;
}

void BM_RenderFrame(benchmark::State& state) {
    Gpu& gpu = SharedGpu();
    if (!gpu.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    hl::Platform().screenWidth = w;
    hl::Platform().screenHeight = h;
    hl::Engine engine;
    hl::RenderBackend::SetCurrent(&gpu.renderer);
    if (!hl::BuildRenderBenchScene(300)) {
        state.SkipWithError("no bench scene");
        return;
    }
    hl::RenderTexture target(w, h, 24);
    const unsigned fbo = gpu.renderer.FramebufferFor(target);
    for (int i = 0; i < 30; ++i) {  // warm up: uploads, particles out, trail laid
        engine.Frame(1.0 / 60);
        gpu.renderer.RenderCameras(fbo, w, h);
    }
    glFinish();
    const long long allocsBefore = bench::Allocations();
    for (auto _ : state) {
        engine.Frame(1.0 / 60);
        gpu.renderer.RenderCameras(fbo, w, h);
        glFinish();  // the frame is done only when the (software) rasteriser is
    }
    // C++ heap allocations per frame (engine frame and draw); the GL driver's own mallocs are not counted.
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - allocsBefore) / static_cast<double>(state.iterations());
    const auto& s = gpu.renderer.stats();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["particles"] = s.particles;
    gpu.renderer.ReleaseTexture(target);
    hl::RenderBackend::SetCurrent(nullptr);
}
BENCHMARK(BM_RenderFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (SharedGpu().ok) benchmark::AddCustomContext("GL_RENDERER", hl::GlRenderer::RendererName());
    benchmark::AddCustomContext("hardware_threads", std::to_string(std::thread::hardware_concurrency()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
