#pragma once
// The render test scene: cubes, two walls of block rows with height fog, a gradient sky, a trail and a
// particle burst. Shown by the window until the game's own scenes exist (or with HOPLARK_RENDER_TEST=1).
namespace hl {

// Sky colours of the test scene (the smoke test looks for them at the top and bottom of the picture).
struct RenderTestColors {
    static constexpr float skyTop[3] = {0.0f, 0.2509804f, 0.7529412f};
    static constexpr float skyBottom[3] = {1.0f, 1.0f, 1.0f};
};

// Loads "Scenes/RenderTest" and lays out the block walls (17 rows of 5 blocks a side). False when missing.
bool BuildRenderTestScene();
// The benchmark's scene: the test scene (camera, light, sky, 34 wall rows of 5 blocks, a trail, a burst
// with a child ring) grown to `cubes` cubes, plus a third particle system.
bool BuildRenderBenchScene(int cubes);

}  // namespace hl
