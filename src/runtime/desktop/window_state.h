#pragma once
// Where and how the window was left, kept in the config folder ("window.json") so it comes back so:
// {"x": 100, "y": 80, "width": 540, "height": 960, "fullscreen": false, "maximized": false}.
// Size and position are the windowed ones (in SDL's window units) even when the window was left
// fullscreen or maximised. A field that is missing or unusable keeps its default (one log line per file);
// a position on no display comes back centred on the primary one.
#include <vector>

#include <SDL.h>

namespace hl {

struct WindowState {
    bool hasPosition = false;
    int x = 0, y = 0;
    int width = 540, height = 960;
    bool fullscreen = false;
    bool maximized = false;
};

// The smallest window the game still reads in.
constexpr int MinWindowWidth = 270, MinWindowHeight = 480;

WindowState LoadWindowState(const WindowState& defaults);
void SaveWindowState(const WindowState& state);
// Keeps the window's top strip (its title bar) on one of `displays` and, with `fitSize`, the window no
// bigger than the display it lands on; false when the state already fitted. displays[0] is the primary one.
bool KeepOnDisplays(WindowState& state, const std::vector<SDL_Rect>& displays, bool fitSize = true);

}  // namespace hl
