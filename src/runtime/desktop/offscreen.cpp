/*
 * Keeps one hidden GL window, renderer and target texture alive between screenshots, so that only
 * the first call pays for the set-up. A call makes that context current, draws cameras and then
 * canvas layers into the texture, reads the pixels back and saves them. Start builds the shared
 * state and registers its teardown for exit. A failed start is remembered, and later calls return
 * false at once.
 */
#include "runtime/desktop/offscreen.h"

#include <cstdlib>
#include <memory>

#include <epoxy/gl.h>

#include "platform/engine.h"
#include "runtime/desktop/gl_context.h"
#include "runtime/desktop/gl_renderer.h"
#if __has_include("runtime/desktop/canvas_renderer.h")
#include "runtime/desktop/canvas_renderer.h"
#define HL_HAS_CANVAS_RENDERER 1
#endif

namespace hl {

namespace {

struct Offscreen {
    GlWindow gl;
    GlRenderer renderer;
#ifdef HL_HAS_CANVAS_RENDERER
    CanvasRenderer canvas;
    bool canvasReady = false;
#endif
    std::unique_ptr<RenderTexture> target;
    // True only when Start itself brought SDL video up, so teardown leaves video that was already
    // running alone.
    bool startedVideo = false;
    std::vector<std::uint8_t> pixels;
};

std::unique_ptr<Offscreen> g_offscreen;
bool g_failed = false;

// Each failure undoes the steps before it, in reverse order. The state reaches g_offscreen only
// once everything required works; a canvas that fails to start merely leaves the canvas layers
// out.
bool Start() {
    auto o = std::make_unique<Offscreen>();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // Headless runs never want a window, display or not.
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!driver || !*driver) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            LogWarning("No offscreen video for screenshots: {}", SDL_GetError());
            return false;
        }
        o->startedVideo = true;
    }
    if (!CreateGlWindow("hoplark offscreen", 16, 16, SDL_WINDOW_HIDDEN, o->gl)) {
        if (o->startedVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (!o->renderer.Init()) {
        DestroyGlWindow(o->gl);
        if (o->startedVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
#ifdef HL_HAS_CANVAS_RENDERER
    o->canvasReady = o->canvas.Init();
#endif
    // A backend that is already installed keeps its place.
    if (!RenderBackend::current()) RenderBackend::SetCurrent(&o->renderer);
    LogInfo("Offscreen renderer: {}", GlRenderer::RendererName());
    g_offscreen = std::move(o);
    std::atexit(ShutdownOffscreen);
    return true;
}

}  // namespace

bool RenderSceneToPng(const std::string& file, int width, int height) {
    if (g_failed || width <= 0 || height <= 0) return false;
    if (!g_offscreen && !Start()) {
        g_failed = true;
        return false;
    }
    Offscreen& o = *g_offscreen;
    SDL_GL_MakeCurrent(o.gl.window, o.gl.context);
    if (!o.target || o.target->width() != width || o.target->height() != height) {
        // The renderer lets go of its GL objects for the old texture before that texture is
        // destroyed.
        if (o.target) o.renderer.ReleaseTexture(*o.target);
        o.target = std::make_unique<RenderTexture>(width, height, 24);
    }
    const unsigned fbo = o.renderer.FramebufferFor(*o.target);
    o.renderer.RenderCameras(fbo, width, height);
#ifdef HL_HAS_CANVAS_RENDERER
    if (o.canvasReady) {
        // The canvas draws take no framebuffer argument, so the target is bound first. Later
        // layers cover earlier ones.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        o.canvas.Draw(width, height);
        o.canvas.Draw(CanvasDrawList::Overlay(), width, height);
        o.canvas.Draw(CanvasDrawList::ServiceOverlay(), width, height);
        DrawStoreSheet(o.canvas, width, height);
    }
#endif
    GlRenderer::ReadFramebuffer(fbo, width, height, o.pixels);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Texture2D image(width, height);
    image.pixels = o.pixels;
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;  // a picture, not a mask
    return image.SavePng(file);
}

// GL objects go first, while their context is current, then the window and last SDL video. The
// backend pointer is cleared before the renderer it points to is destroyed. A second call finds
// nothing and returns.
void ShutdownOffscreen() {
    if (!g_offscreen) return;
    Offscreen& o = *g_offscreen;
    SDL_GL_MakeCurrent(o.gl.window, o.gl.context);
    if (o.target) o.renderer.ReleaseTexture(*o.target);
    o.target.reset();
#ifdef HL_HAS_CANVAS_RENDERER
    o.canvas.Shutdown();
#endif
    o.renderer.Shutdown();
    if (RenderBackend::current() == &o.renderer) RenderBackend::SetCurrent(nullptr);
    DestroyGlWindow(o.gl);
    if (o.startedVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_offscreen.reset();
}

}  // namespace hl
