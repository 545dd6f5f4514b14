/*
 * Fills one constant table with the desktop runtime's functions and hands out its address through
 * an unmangled C symbol, where a loader finds it by name.
 */
#include "runtime/desktop/module.h"

#include <SDL.h>

#include "runtime/desktop/desktop_runtime.h"
#include "runtime/desktop/offscreen.h"

namespace {

void RaiseWindow() {
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_RaiseWindow(window);
}

}  // namespace

extern "C" const hl::DesktopModule* hoplark_desktop_module() {
    static const hl::DesktopModule module{hl::DesktopModuleVersion, &hl::RunDesktop, &hl::RenderSceneToPng,
                                          &RaiseWindow};
    return &module;
}
