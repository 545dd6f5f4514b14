#pragma once
// The game's desktop window around the SDL window: placement restored from and saved to the config folder,
// a minimum size, the game's icon, desktop fullscreen toggled by F11 and Alt+Enter (the focus flicker of the
// switch is not the app going to the background), the cursor hidden while play takes the keys, and the
// letterboxed picture copied into the window between black bars. Game controllers come and go with
// hot-plugging; GamePads keeps the open ones.
#include <vector>

#include <SDL.h>

#include "runtime/desktop/sdl_input.h"
#include "runtime/desktop/window_state.h"
#include "runtime/options.h"

namespace hl {

// The app's identity for window managers and the desktop file (StartupWMClass), before SDL starts.
void NameTheAppForTheDesktop();
// The stored state with the command line's --window and --fullscreen over it, kept on today's displays.
WindowState StartingWindowState(const RunOptions& options);

class DesktopWindow {
public:
    DesktopWindow(SDL_Window* window, const WindowState& state);
    void ToggleFullscreen();
    bool fullscreen() const { return state_.fullscreen; }
    // After a move or resize: remembers the windowed geometry (not the fullscreen or maximised one).
    void NoteGeometry();
    // True while a fullscreen switch settles: its focus loss is held back instead of pausing.
    bool HoldsFocusChange();
    // Once per frame: true once when a held focus loss turned out to be real.
    bool FocusChangeSettled();
    void ShowCursor(bool show);
    void Save();

private:
    SDL_Window* window_;
    WindowState state_;
    Uint64 settleUntil_ = 0;
    bool heldLoss_ = false;
    int cursorShown_ = -1;
};

// Clears the window black and copies the game's picture into its place.
void PresentLetterboxed(unsigned gameFbo, const Viewport& game, int drawableWidth, int drawableHeight);

class GamePads {
public:
    ~GamePads() { CloseAll(); }
    void Open(int deviceIndex);
    void Close(SDL_JoystickID instance);
    void CloseAll();

private:
    std::vector<SDL_GameController*> open_;
};

}  // namespace hl
