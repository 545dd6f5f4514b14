#pragma once
// The OpenGL 3.3 core renderer: draws every active camera's view of the scene's renderers.
// Needs a current GL context for every call after Init.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/engine/render.h"

namespace hl {

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int particles = 0;
};

class GlRenderer : public RenderBackend {
public:
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders from resources/Shaders; false with a log line when GL or a shader fails.
    bool Init();
    // Frees every GL object; call while the context is still current.
    void Shutdown();
    bool ready() const { return ready_; }

    // Draws all active cameras (depth order) into framebuffer `fbo` of the given size.
    void RenderCameras(unsigned fbo, int width, int height);
    // Draws one camera into framebuffer `fbo` (its viewport rect applied).
    void RenderCamera(Camera& camera, unsigned fbo, int width, int height);
    // A digest of what RenderCameras would draw now: cameras, light, renderers with their meshes,
    // materials and textures. `moving` is set when something changes by itself (particles, trails).
    std::uint64_t SceneDigest(bool& moving);
    // RGBA8 rows, bottom first, from framebuffer `fbo`.
    static void ReadFramebuffer(unsigned fbo, int width, int height, std::vector<std::uint8_t>& out);

    // The size of the default framebuffer, for ReadScreen.
    void SetScreenSize(int width, int height) { screenWidth_ = width; screenHeight_ = height; }
    // The framebuffer the game's picture is in (0, or the letterboxed game's own), for ReadScreen.
    void SetScreenFramebuffer(unsigned fbo) { screenFbo_ = fbo; }

    bool RenderCameraToTexture(Camera& camera, RenderTexture& target) override;
    bool ReadScreen(int& width, int& height, std::vector<std::uint8_t>& out) override;
    void ReleaseTexture(RenderTexture& texture) override;

    // A framebuffer with colour and depth of a render texture (created or resized on demand).
    unsigned FramebufferFor(RenderTexture& texture);

    const RenderStats& stats() const { return stats_; }
    static std::string RendererName();  // GL_RENDERER

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
    bool ready_ = false;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    unsigned screenFbo_ = 0;
};

}  // namespace hl
