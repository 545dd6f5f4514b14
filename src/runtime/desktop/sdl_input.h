#pragma once
// SDL events to the engine's input events: mouse and touch become pointers at drawable pixels with the
// origin bottom-left; arrows and Escape (the back key) become key events; window events become app signals.
#include <array>
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "platform/engine/input.h"

namespace hl {

enum class AppSignal : std::uint8_t { None, Quit, Background, Foreground, Resized };

class SdlInputMapper {
public:
    // Window size in SDL's window units and the drawable (pixel) size; they differ on high-DPI screens.
    void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    // Appends the engine events for one SDL event and returns any app-level signal it carries.
    AppSignal Translate(const SDL_Event& event, std::vector<InputEvent>& out);

    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }

private:
    Vector2 FromWindow(float x, float y) const;
    int FingerSlot(SDL_FingerID finger, bool allocate);

    int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
    bool mouseHeld_ = false;
    Vector2 lastMouse_{0, 0};
    std::array<SDL_FingerID, 10> fingers_{};
    std::array<bool, 10> fingerUsed_{};
};

// A screen point (pixels, origin bottom-left) on the 1080 x 1920 reference canvas: scaled by the height,
// so the canvas is 1920 high and as wide as the screen's aspect makes it.
Vector2 CanvasPointFromScreen(Vector2 screen, int screenWidth, int screenHeight);
float CanvasWidthForScreen(int screenWidth, int screenHeight);

KeyCode KeyFromSdl(SDL_Keycode key);

}  // namespace hl
