/*
 * Creates and destroys an SDL window with its OpenGL context, and chooses a video driver for
 * machines without a display. The driver choice works through the environment, so it has to come
 * before SDL starts its video subsystem.
 */
#include "runtime/desktop/gl_context.h"

#include <cstdlib>

#include "platform/engine/log.h"

namespace hl {

// A variable that is set but empty counts as unset.
bool PreferOffscreenVideoWhenNoDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return false;
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if ((x && *x) || (wl && *wl)) return false;
    // Without this SDL tries Wayland first and prints errors before it gives up.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return true;
}

bool CreateGlWindow(const char* title, int width, int height, Uint32 flags, GlWindow& out) {
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    out.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_OPENGL | flags);
    if (!out.window) {
        LogError("Cannot open a window ({} video driver): {}", SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no",
                 SDL_GetError());
        return false;
    }
    out.context = SDL_GL_CreateContext(out.window);
    if (!out.context) {
        LogError("Cannot create an OpenGL 3.3 core context: {}", SDL_GetError());
        // A failed call leaves no half-built window behind, and both members of out stay null.
        SDL_DestroyWindow(out.window);
        out.window = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(out.window, out.context);
    return true;
}

// The context goes before its window. Resetting the struct makes a second call do nothing.
void DestroyGlWindow(GlWindow& w) {
    if (w.context) SDL_GL_DeleteContext(w.context);
    if (w.window) SDL_DestroyWindow(w.window);
    w = {};
}

}  // namespace hl
