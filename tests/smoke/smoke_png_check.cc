// smoke_png_check FILE WIDTH HEIGHT: the picture has that size, is not blank, and shows the render test
// scene's sky top colour at the top centre and its bottom colour at the bottom centre.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <stb_image.h>

#include "runtime/desktop/test_scene.h"

namespace {
bool Near(const unsigned char* p, const float want[3], const char* where) {
    const float tolerance = 40.0f;  // window frames and EGL differ by a few levels; gradients by a few more
    bool ok = true;
    for (int i = 0; i < 3; ++i) ok = ok && std::fabs(p[i] - want[i] * 255.0f) <= tolerance;
    std::printf("%s: %d %d %d (want %.0f %.0f %.0f) %s\n", where, p[0], p[1], p[2], want[0] * 255, want[1] * 255,
                want[2] * 255, ok ? "ok" : "WRONG");
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: smoke_png_check FILE WIDTH HEIGHT\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* img = stbi_load(argv[1], &w, &h, &n, 4);
    if (!img) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    if (w != std::atoi(argv[2]) || h != std::atoi(argv[3])) {
        std::printf("size %dx%d, want %sx%s\n", w, h, argv[2], argv[3]);
        ok = false;
    }
    std::set<unsigned> colours;
    for (int i = 0; i < w * h; i += 7) {
        const unsigned char* p = img + i * 4;
        colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
    }
    std::printf("distinct colours sampled: %zu\n", colours.size());
    if (colours.size() < 50) ok = false;  // a blank or single-colour picture
    auto at = [&](int x, int yFromTop) { return img + (static_cast<std::size_t>(yFromTop) * w + x) * 4; };
    const int x = w / 2, margin = h * 3 / 100;
    ok = Near(at(x, margin), hl::RenderTestColors::skyTop, "top centre") && ok;
    ok = Near(at(x, h - 1 - margin), hl::RenderTestColors::skyBottom, "bottom centre") && ok;
    stbi_image_free(img);
    std::printf("%s\n", ok ? "smoke picture ok" : "smoke picture WRONG");
    return ok ? 0 : 1;
}
