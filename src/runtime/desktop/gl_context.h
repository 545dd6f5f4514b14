#pragma once
// SDL window with an OpenGL 3.3 core context, shared by the window runtime and offscreen screenshots.
#include <string>

#include <SDL.h>

namespace hl {

struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// With no X or Wayland display and no SDL_VIDEODRIVER set, picks SDL's offscreen driver (true if so).
bool PreferOffscreenVideoWhenNoDisplay();
// Creates the window and context; false with a log line. `flags` adds to SDL_WINDOW_OPENGL.
bool CreateGlWindow(const char* title, int width, int height, Uint32 flags, GlWindow& out);
void DestroyGlWindow(GlWindow& w);

}  // namespace hl
