#include "runtime/desktop/sdl_input.h"

#include <algorithm>

namespace hl {

namespace {
constexpr float CanvasHeight = 1920.0f;
}

Vector2 CanvasPointFromScreen(Vector2 screen, int /*screenWidth*/, int screenHeight) {
    const float scale = CanvasHeight / static_cast<float>(std::max(1, screenHeight));
    return screen * scale;
}

float CanvasWidthForScreen(int screenWidth, int screenHeight) {
    return CanvasHeight * static_cast<float>(screenWidth) / static_cast<float>(std::max(1, screenHeight));
}

KeyCode KeyFromSdl(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        default: return KeyCode::None;
    }
}

void SdlInputMapper::SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    windowW_ = std::max(1, windowWidth);
    windowH_ = std::max(1, windowHeight);
    drawableW_ = std::max(1, drawableWidth);
    drawableH_ = std::max(1, drawableHeight);
}

Vector2 SdlInputMapper::FromWindow(float x, float y) const {
    const float sx = static_cast<float>(drawableW_) / windowW_;
    const float sy = static_cast<float>(drawableH_) / windowH_;
    // SDL's y grows downwards from the top; the engine's grows upwards from the bottom.
    return {x * sx, static_cast<float>(drawableH_) - y * sy};
}

int SdlInputMapper::FingerSlot(SDL_FingerID finger, bool allocate) {
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingerUsed_[i] && fingers_[i] == finger) return static_cast<int>(i);
    if (!allocate) return -1;
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (!fingerUsed_[i]) {
            fingerUsed_[i] = true;
            fingers_[i] = finger;
            return static_cast<int>(i);
        }
    return -1;  // more than ten fingers: the extra ones are ignored
}

AppSignal SdlInputMapper::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    InputEvent ev;
    switch (e.type) {
        case SDL_QUIT: return AppSignal::Quit;
        case SDL_APP_WILLENTERBACKGROUND: return AppSignal::Background;
        case SDL_APP_DIDENTERFOREGROUND: return AppSignal::Foreground;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    if (mouseHeld_) {
                        mouseHeld_ = false;
                        out.push_back({InputEventType::PointerExit, 0, lastMouse_, KeyCode::None});
                    }
                    return AppSignal::Background;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: return AppSignal::Foreground;
                case SDL_WINDOWEVENT_LEAVE:
                    out.push_back({InputEventType::PointerExit, 0, lastMouse_, KeyCode::None});
                    return AppSignal::None;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: return AppSignal::Resized;
                case SDL_WINDOWEVENT_CLOSE: return AppSignal::Quit;
                default: return AppSignal::None;
            }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as synthetic mouse events; the finger events already carry them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return AppSignal::None;
            lastMouse_ = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            mouseHeld_ = e.type == SDL_MOUSEBUTTONDOWN;
            out.push_back({mouseHeld_ ? InputEventType::PointerDown : InputEventType::PointerUp, 0, lastMouse_,
                           KeyCode::None});
            return AppSignal::None;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return AppSignal::None;
            lastMouse_ = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            out.push_back({InputEventType::PointerMove, 0, lastMouse_, KeyCode::None});
            return AppSignal::None;
        case SDL_MOUSEWHEEL: {
            const float notches = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
            if (notches != 0) out.push_back({InputEventType::Wheel, 0, {0, notches}, KeyCode::None});
            return AppSignal::None;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (slot < 0) return AppSignal::None;
            // Finger coordinates are normalised to the window.
            const Vector2 p{e.tfinger.x * drawableW_, (1.0f - e.tfinger.y) * drawableH_};
            const InputEventType type = e.type == SDL_FINGERDOWN ? InputEventType::PointerDown
                                        : e.type == SDL_FINGERUP ? InputEventType::PointerUp
                                                                 : InputEventType::PointerMove;
            out.push_back({type, slot + 1, p, KeyCode::None});
            if (e.type == SDL_FINGERUP) fingerUsed_[static_cast<std::size_t>(slot)] = false;
            return AppSignal::None;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return AppSignal::None;
            const KeyCode k = KeyFromSdl(e.key.keysym.sym);
            if (k == KeyCode::None) return AppSignal::None;
            ev.type = e.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp;
            ev.key = k;
            out.push_back(ev);
            return AppSignal::None;
        }
        default: return AppSignal::None;
    }
}

}  // namespace hl
