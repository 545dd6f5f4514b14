#pragma once
// A render backend for tests that take screenshots without GL: every render fills the picture with the
// number of renders so far, so frames can be told apart.
#include <cstdint>
#include <vector>

#include "platform/engine/render.h"

namespace testsupport {

class CountingRenders : public hl::RenderBackend {
public:
    bool RenderCameraToTexture(hl::Camera&, hl::RenderTexture& target) override {
        ++renders;
        target.pixels.assign(static_cast<std::size_t>(target.width()) * target.height() * 4,
                             static_cast<std::uint8_t>(renders));
        return true;
    }
    bool ReadScreen(int&, int&, std::vector<std::uint8_t>&) override { return false; }
    void ReleaseTexture(hl::RenderTexture&) override {}
    int renders = 0;
};

}  // namespace testsupport
