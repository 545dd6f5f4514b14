/*
 * Turns SDL events into the engine's input events and into signals for the window loop. Translate
 * is the entry: pointer positions go from window units to drawable pixels with y upwards, then to
 * coordinates inside the letterboxed viewport, while keys, pad buttons and the left stick all end
 * as key events through Key. The mapper remembers the held mouse button, the finger slots and the
 * stick directions, so releases can be matched to earlier presses. SetSizes must know the current
 * sizes before positions come out right. The free functions work out the letterbox and canvas
 * scale without any of that state.
 */
#include "runtime/desktop/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "platform/key_bindings.h"

namespace hl {

namespace {
constexpr float CanvasHeight = 1920.0f;
constexpr float WidestAspect = 9.0f / 16.0f;
constexpr float TallestAspect = 9.0f / 21.0f;
// The stick counts as pushed past half way and as let go below a third, so it does not chatter.
constexpr int StickPress = 16384, StickRelease = 10923;
}

// Fits the picture between 9:21 and 9:16, centred, with bars on the excess side. A 1920x1080
// drawable is too wide, so the width becomes 1080 * 9/16 = 607.5, rounded to 608, and x is 656. A
// 1080x2640 one is too tall, so the height becomes 2520 and y is 60. Shapes within the range fill
// the drawable.
Viewport LetterboxFor(int drawableWidth, int drawableHeight) {
    const int w = std::max(1, drawableWidth), h = std::max(1, drawableHeight);
    Viewport v{0, 0, w, h};
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    if (aspect > WidestAspect) v.width = std::max(1, static_cast<int>(std::lround(h * WidestAspect)));
    else if (aspect < TallestAspect) v.height = std::max(1, static_cast<int>(std::lround(w / TallestAspect)));
    v.x = (w - v.width) / 2;
    v.y = (h - v.height) / 2;
    return v;
}

// The canvas has a fixed height, so height alone sets the scale for both axes. On a screen 960
// high the scale is 2, and (100, 50) becomes (200, 100).
Vector2 CanvasPointFromScreen(Vector2 screen, int /*screenWidth*/, int screenHeight) {
    const float scale = CanvasHeight / static_cast<float>(std::max(1, screenHeight));
    return screen * scale;
}

// The canvas width follows the screen's shape: 1080x1920 gives 1080, and the taller 1080x2520
// gives about 823.
float CanvasWidthForScreen(int screenWidth, int screenHeight) {
    return CanvasHeight * static_cast<float>(screenWidth) / static_cast<float>(std::max(1, screenHeight));
}

// The fixed keys are matched before the bindings, so a binding cannot change what they do. Any
// other key is looked up by its SDL name, and an unbound one gives None.
KeyCode KeyFromSdl(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        default: break;
    }
    if (auto action = KeyBindings::ActionFor(SDL_GetKeyName(key))) return KeyBindings::CodeOf(*action);
    return KeyCode::None;
}

KeyCode KeyFromPadButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return KeyCode::Return;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::Escape;
        case SDL_CONTROLLER_BUTTON_START: return KeyCode::Pause;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::Right;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::Down;
        default: return KeyCode::None;
    }
}

// Unmapped keys arrive here as None and are dropped, so callers need no check of their own.
void SdlInputMapper::Key(KeyCode key, bool down, std::vector<InputEvent>& out) {
    if (key == KeyCode::None) return;
    InputEvent ev;
    ev.type = down ? InputEventType::KeyDown : InputEventType::KeyUp;
    ev.key = key;
    out.push_back(ev);
}

// Turns one axis into key presses with a dead band between the two thresholds. A value of 17000
// presses the plus key, 12000 then keeps it held, and 10000 releases it. A jump straight from one
// side to the other releases the old key before pressing the new one.
void SdlInputMapper::Stick(int axis, Sint16 value, std::vector<InputEvent>& out) {
    int& was = stick_[static_cast<std::size_t>(axis)];
    const int v = value;
    int now = was;
    if (v >= StickPress) now = 1;
    else if (v <= -StickPress) now = -1;
    else if (std::abs(v) < StickRelease) now = 0;
    if (now == was) return;
    // SDL's stick y grows downwards.
    const KeyCode minus = axis == 0 ? KeyCode::Left : KeyCode::Up;
    const KeyCode plus = axis == 0 ? KeyCode::Right : KeyCode::Down;
    if (was != 0) Key(was < 0 ? minus : plus, false, out);
    if (now != 0) Key(now < 0 ? minus : plus, true, out);
    was = now;
}

// Sizes are kept at 1 or more because FromWindow divides by them. The viewport follows the
// drawable only until SetViewport is first called; after that the caller must set it again when
// the size changes.
void SdlInputMapper::SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    windowW_ = std::max(1, windowWidth);
    windowH_ = std::max(1, windowHeight);
    drawableW_ = std::max(1, drawableWidth);
    drawableH_ = std::max(1, drawableHeight);
    if (!viewportSet_) viewport_ = {0, 0, drawableW_, drawableH_};
}

void SdlInputMapper::SetViewport(Viewport viewport) {
    viewport_ = viewport;
    viewportSet_ = true;
}

// Window units and drawable pixels differ on high-density displays. With an 800x600 window over a
// 1600x1200 drawable, (100, 50) becomes (200, 1100).
Vector2 SdlInputMapper::FromWindow(float x, float y) const {
    const float sx = static_cast<float>(drawableW_) / windowW_;
    const float sy = static_cast<float>(drawableH_) / windowH_;
    // SDL's y grows downwards from the top; the engine's grows upwards from the bottom.
    return {x * sx, static_cast<float>(drawableH_) - y * sy};
}

// The right and top edges are exclusive, so a point exactly on them counts as bar.
bool SdlInputMapper::InViewport(Vector2 p) const {
    return p.x >= viewport_.x && p.x < viewport_.x + viewport_.width && p.y >= viewport_.y &&
           p.y < viewport_.y + viewport_.height;
}

// With a viewport at x 656 and 608 wide, x 700 becomes 44, 100 becomes 0 and 1500 becomes 608.
Vector2 SdlInputMapper::FromDrawable(Vector2 p) const {
    // A pointer that wanders into the bars stays on the game's edge.
    return {std::clamp(p.x - static_cast<float>(viewport_.x), 0.0f, static_cast<float>(viewport_.width)),
            std::clamp(p.y - static_cast<float>(viewport_.y), 0.0f, static_cast<float>(viewport_.height))};
}

// Looks for the finger's existing slot before taking the lowest free one, so a finger keeps its
// number until it lifts. Only a touch-down allocates; for other events -1 means the finger was
// never accepted.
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

// Input is appended to out, and the return value carries what the window loop must act on. Losing
// focus with the mouse held does both.
AppSignal SdlInputMapper::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
        case SDL_QUIT: return AppSignal::Quit;
        case SDL_APP_WILLENTERBACKGROUND: return AppSignal::Background;
        case SDL_APP_DIDENTERFOREGROUND: return AppSignal::Foreground;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    // The press ends here as an exit at the last known position. Clearing the flag
                    // makes a button-up that arrives later count for nothing.
                    if (mouseHeld_) {
                        mouseHeld_ = false;
                        out.push_back({InputEventType::PointerExit, 0, lastMouse_, KeyCode::None});
                    }
                    return AppSignal::Background;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: return AppSignal::Foreground;
                case SDL_WINDOWEVENT_LEAVE:
                    // The held flag stays as it is, so a drag that leaves the window can still end
                    // with a normal button-up.
                    out.push_back({InputEventType::PointerExit, 0, lastMouse_, KeyCode::None});
                    return AppSignal::None;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_MAXIMIZED: return AppSignal::Resized;
                case SDL_WINDOWEVENT_MOVED: return AppSignal::Moved;
                case SDL_WINDOWEVENT_CLOSE: return AppSignal::Quit;
                default: return AppSignal::None;
            }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as synthetic mouse events; the finger events already carry them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return AppSignal::None;
            {
                const Vector2 p = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                if (e.type == SDL_MOUSEBUTTONDOWN && !InViewport(p)) return AppSignal::None;  // a click on a bar
                // A release counts only after an accepted press, so a click begun on a bar and let
                // go over the game does nothing. A release over a bar still gets through, clamped
                // to the edge.
                if (e.type == SDL_MOUSEBUTTONUP && !mouseHeld_) return AppSignal::None;
                lastMouse_ = FromDrawable(p);
            }
            mouseHeld_ = e.type == SDL_MOUSEBUTTONDOWN;
            out.push_back({mouseHeld_ ? InputEventType::PointerDown : InputEventType::PointerUp, 0, lastMouse_,
                           KeyCode::None});
            return AppSignal::None;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return AppSignal::None;
            lastMouse_ = FromDrawable(FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            out.push_back({InputEventType::PointerMove, 0, lastMouse_, KeyCode::None});
            return AppSignal::None;
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports reversed values, so the sign is turned back. Purely
            // horizontal scrolling leaves zero and sends nothing.
            const float notches = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
            if (notches != 0) out.push_back({InputEventType::Wheel, 0, {0, notches}, KeyCode::None});
            return AppSignal::None;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Finger coordinates are normalised to the window.
            const Vector2 raw{e.tfinger.x * drawableW_, (1.0f - e.tfinger.y) * drawableH_};
            // A touch that starts on a bar gets no slot, so its later moves and its lift are
            // ignored too.
            if (e.type == SDL_FINGERDOWN && !InViewport(raw)) return AppSignal::None;
            const int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (slot < 0) return AppSignal::None;
            const Vector2 p = FromDrawable(raw);
            const InputEventType type = e.type == SDL_FINGERDOWN ? InputEventType::PointerDown
                                        : e.type == SDL_FINGERUP ? InputEventType::PointerUp
                                                                 : InputEventType::PointerMove;
            // Pointer 0 is the mouse, so fingers count from 1. The slot is freed only after the
            // lift has been sent under its number.
            out.push_back({type, slot + 1, p, KeyCode::None});
            if (e.type == SDL_FINGERUP) fingerUsed_[static_cast<std::size_t>(slot)] = false;
            return AppSignal::None;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return AppSignal::None;
            const SDL_Keycode sym = e.key.keysym.sym;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            // Checked before the key capture, so these combinations can't be taken as a new
            // binding.
            if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)))
                return e.type == SDL_KEYDOWN ? AppSignal::ToggleFullscreen : AppSignal::None;
            // "Press the new key" takes the press before the game sees it.
            if (e.type == SDL_KEYDOWN && KeyBindings::capturing()) {
                KeyBindings::OfferKey(SDL_GetKeyName(sym));
                return AppSignal::None;
            }
            Key(KeyFromSdl(sym), e.type == SDL_KEYDOWN, out);
            return AppSignal::None;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (e.type == SDL_CONTROLLERBUTTONDOWN && KeyBindings::capturing()) {
                // Pads keep their fixed layout; any button leaves the key capture.
                KeyBindings::CancelCapture();
                return AppSignal::None;
            }
            Key(KeyFromPadButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN, out);
            return AppSignal::None;
        }
        case SDL_CONTROLLERAXISMOTION:
            // Only the left stick steers; other axes, triggers included, are ignored.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) Stick(0, e.caxis.value, out);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) Stick(1, e.caxis.value, out);
            return AppSignal::None;
        case SDL_CONTROLLERDEVICEADDED: return AppSignal::PadAdded;
        case SDL_CONTROLLERDEVICEREMOVED: return AppSignal::PadRemoved;
        default: return AppSignal::None;
    }
}

}  // namespace hl
