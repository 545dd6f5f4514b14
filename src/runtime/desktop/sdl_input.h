#pragma once
// SDL events to the engine's input events: mouse and touch become pointers at pixels of the game's
// viewport (the letterboxed canvas) with the origin bottom-left; keys go through the player's bindings;
// game controllers become the same key events as their keyboard twins (A = Return, B = Escape,
// Start = Pause, d-pad and left stick = arrows); window events become app signals.
#include <array>
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "platform/engine/input.h"

namespace hl {

enum class AppSignal : std::uint8_t { None, Quit, Background, Foreground, Resized, Moved, ToggleFullscreen,
                                      PadAdded, PadRemoved };

// Where the portrait game sits in a drawable of any shape: as wide as 9:16 at most (wider windows get bars
// at the sides) and as tall as 9:21 at most (taller ones get bars above and below). Pixels, origin bottom-left.
struct Viewport {
    int x = 0, y = 0, width = 1, height = 1;
};
Viewport LetterboxFor(int drawableWidth, int drawableHeight);

class SdlInputMapper {
public:
    // Window size in SDL's window units and the drawable (pixel) size; they differ on high-DPI screens.
    void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    // The game's part of the drawable (default: all of it); pointers outside it do not start presses.
    void SetViewport(Viewport viewport);
    // Appends the engine events for one SDL event and returns any app-level signal it carries.
    AppSignal Translate(const SDL_Event& event, std::vector<InputEvent>& out);

    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }

private:
    Vector2 FromWindow(float x, float y) const;
    Vector2 FromDrawable(Vector2 drawable) const;
    bool InViewport(Vector2 drawable) const;
    int FingerSlot(SDL_FingerID finger, bool allocate);
    void Key(KeyCode key, bool down, std::vector<InputEvent>& out);
    void Stick(int axis, Sint16 value, std::vector<InputEvent>& out);

    int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
    Viewport viewport_;
    bool viewportSet_ = false;
    std::array<int, 2> stick_{};  // left stick per axis: -1, 0 or +1 as last reported
    bool mouseHeld_ = false;
    Vector2 lastMouse_{0, 0};
    std::array<SDL_FingerID, 10> fingers_{};
    std::array<bool, 10> fingerUsed_{};
};

// A screen point (pixels, origin bottom-left) on the 1080 x 1920 reference canvas: scaled by the height,
// so the canvas is 1920 high and as wide as the screen's aspect makes it.
Vector2 CanvasPointFromScreen(Vector2 screen, int screenWidth, int screenHeight);
float CanvasWidthForScreen(int screenWidth, int screenHeight);

// The game key a keyboard key stands for: the player's bindings first, then the fixed keys.
KeyCode KeyFromSdl(SDL_Keycode key);
KeyCode KeyFromPadButton(Uint8 button);

}  // namespace hl
