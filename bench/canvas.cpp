// Building a frame's canvas draw list: 200 images (simple, sliced, filled, clipped) and 40 texts.
// Reports the time per frame and heap allocations per frame once warm.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "platform/engine/draw2d.h"
#include "support/alloc_counter.h"

namespace {

using namespace hl;

// The shared pointers keep the sprites, textures and font alive, while BuildFrame hands the list
// raw pointers from get(). A scene therefore has to outlive the building of each frame made from
// it.
struct Scene {
    std::shared_ptr<Sprite> icon, panel;
    std::shared_ptr<Font> font;
    std::vector<std::string> texts;
};

Scene MakeScene() {
    Scene s;
    s.icon = std::make_shared<Sprite>();
    s.icon->texture = std::make_shared<Texture2D>(128, 128);
    s.icon->rect = {0, 0, 128, 128};
    s.panel = std::make_shared<Sprite>();
    s.panel->texture = std::make_shared<Texture2D>(64, 64);
    s.panel->rect = {0, 0, 64, 64};
    // A border of 20 on each side of the 64 by 64 rect leaves a 24 by 24 middle to stretch. The
    // 100 by 90 target in BuildFrame is larger than two borders both ways, so the corners fit.
    s.panel->border = {20, 20, 20, 20};
    const char* latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Where the file is absent the default font stands in, so machines with and without it may
    // build different glyphs and their figures are not directly comparable.
    s.font = std::filesystem::exists(latin) ? Font::FromFile(latin) : Font::Default();
    const char* words[] = {"Best", "Score", "12,345", "Continue", "Play", "Daily Reward", "Shop", "Settings"};
    // The growing number makes each text different although the eight words repeat: i = 9 gives
    // "Score 333".
    for (int i = 0; i < 40; ++i) s.texts.push_back(std::string(words[i % 8]) + " " + std::to_string(i * 37));
    return s;
}

// The pushes and pops must stay balanced, since the same list is reused for each frame. The alpha
// of 0.9 covers both images and texts.
void BuildFrame(CanvasDrawList& list, const Scene& s, float pixelScale) {
    list.BeginFrame(pixelScale);
    list.PushAlpha(0.9f);
    for (int i = 0; i < 200; ++i) {
        // Ten columns 108 apart and twenty rows 96 apart tile a 1080 by 1920 area: i = 57 lands at
        // x = 756, y = 480.
        const float x = static_cast<float>((i % 10) * 108), y = static_cast<float>((i / 10) * 96);
        // The remainder deals the 200 images out evenly, 50 to each case, and interleaves the
        // kinds instead of grouping them.
        switch (i % 4) {
            case 0: list.AddImage(s.icon.get(), {x, y, 100, 90}, Color::White()); break;
            case 1: list.AddImage(s.panel.get(), {x, y, 100, 90}, Color(0.9f, 0.9f, 1, 1), ImageType::Sliced); break;
            case 2:
                list.AddImage(nullptr, {x, y, 100, 90}, Color(1, 0, 0, 1), ImageType::Filled,
                              {FillMethod::Radial360, 0.7f});
                break;
            default:
                // The clip spans y from 300 to 1500, so the grid rows fall outside it, across its
                // edge or inside it. Row 3, from 288 to 378, is cut. Pushing and popping around
                // each such image also puts the cost of changing the clip into the measurement.
                list.PushClip({0, 300, 1080, 1200});
                list.AddImage(s.icon.get(), {x, y, 100, 90}, Color::White());
                list.PopClip();
        }
    }
    TextStyle style;
    style.align = TextAlign::MiddleCenter;
    style.shadow = true;
    for (int i = 0; i < 40; ++i)
        list.AddText(s.font.get(), s.texts[static_cast<std::size_t>(i)], {0, static_cast<float>(i) * 48, 1080, 48},
                     36, Color::White(), style);
    list.PopAlpha();
}

void BM_CanvasFrame(benchmark::State& state) {
    const Scene scene = MakeScene();
    CanvasDrawList list;
    // The argument is a screen height in pixels. Only the scale depends on it, so 1920 draws the
    // same layout as 960 at twice the scale.
    const float pixelScale = static_cast<float>(state.range(0)) / kCanvasReferenceHeight;
    for (int i = 0; i < 3; ++i) BuildFrame(list, scene, pixelScale);  // warm: glyphs built, buffers grown
    const long long before = bench::Allocations();
    long long frames = 0;
    for (auto _ : state) {
        BuildFrame(list, scene, pixelScale);
        benchmark::DoNotOptimize(list.vertices().data());
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames) : 0.0;
    state.counters["vertices"] = static_cast<double>(list.vertices().size());
    state.counters["batches"] = static_cast<double>(list.batches().size());
}
BENCHMARK(BM_CanvasFrame)->Arg(960)->Arg(1920)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
