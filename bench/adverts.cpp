// Frame cost of the advert service (answers, full-screen timing, the overlay drawn above the game) in
// the three situations of a run: play (nothing up), home and result (banner and medium rectangle up),
// and a rewarded video counting down. The format managers have no per-frame hook: their routines only
// wake at their waits, so the service's step is what adverts add to a frame.
#include <benchmark/benchmark.h>

#include "engine/core/platform_state.h"
#include "platform/ad_networks.h"
#include "platform/engine.h"
#include "platform/local/ads/desktop_ad_service.h"
#include "support/alloc_counter.h"

namespace {

enum class Scene { Play, BannerAndRectangle, RewardedVideo };

void BM_AdServiceFrame(benchmark::State& state) {
    const auto scene = static_cast<Scene>(state.range(0));
    hl::PlatformState& p = hl::Platform();
    p.screenWidth = 1080;
    p.screenHeight = 1920;
    p.dpi = 480;
    hl::Engine engine;
    hl::DesktopAdService& ads = hl::DesktopAds();
    hl::AdServiceSettings s = hl::AdServiceSettings::Defaults();
    for (auto& network : s.load)
        for (auto& f : network) f = {0.1, 0.1, 1.0, 0.0};
    s.videoLength = 1e6;  // the countdown runs for the whole benchmark
    ads.Restart(5, s);
    const hl::AdRequest request = hl::AdRequestBuilder().AddKeyword("game").AddExtra("npa", "1").Build();
    auto banner = ads.CreateBannerView("banner", hl::AdSize::Banner(), hl::AdPosition::Bottom);
    auto mrec = ads.CreateBannerView("mrec", {300, 250}, 30, 384);
    ads.InitializeGame("bench");
    if (scene == Scene::BannerAndRectangle) {
        banner->LoadAd(request);
        mrec->LoadAd(request);
    }
    for (int i = 0; i < 30; ++i) ads.Tick(1.0 / 60);  // answers arrive, draw lists warm up
    if (scene == Scene::RewardedVideo) {
        ads.Show("rewardedVideo", [](hl::VideoAdResult) {});
        for (int i = 0; i < 30; ++i) ads.Tick(1.0 / 60);
    }
    const long long before = bench::Allocations();
    std::int64_t frames = 0;
    for (auto _ : state) {
        ads.Tick(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
    state.counters["overlay_triangles"] = static_cast<double>(hl::CanvasDrawList::Overlay().triangleCount());
    banner.reset();
    mrec.reset();
    ads.Detach();
    engine.Quit();
}
BENCHMARK(BM_AdServiceFrame)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"scene"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
