#pragma once
// Keys and pointers as the frame sees them. Runtimes feed events; the UI event system consumes pointers.
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"

namespace hl {

// Keys as the game reads them. Escape is the back key; Jump and Pause come from whatever keys or pad buttons
// the player has bound to them; Up, Down and Return also move and press the screens' focus.
enum class KeyCode : std::uint8_t { None, Escape, Left, Right, Up, Down, Space, Return, Jump, Pause, Count };

// Wheel: position.y holds the notches turned this event (positive away from the player, i.e. up).
enum class InputEventType : std::uint8_t { PointerDown, PointerUp, PointerMove, PointerExit, KeyDown, KeyUp, Wheel };

struct InputEvent {
    InputEventType type = InputEventType::PointerDown;
    int pointerId = 0;
    Vector2 position{0, 0};  // screen pixels, origin bottom-left
    KeyCode key = KeyCode::None;
};

// Sees each frame's events before anything else and may remove the ones it takes (an advert that
// covers the game, for instance).
class InputEventFilter {
public:
    virtual ~InputEventFilter() = default;
    virtual void FilterInputEvents(std::vector<InputEvent>& events) = 0;
};

// Takes events as they are queued, before the game can see them: a store's confirmation sheet
// drawn above the game answers every key and click while it is open.
class InputInterceptor {
public:
    virtual ~InputInterceptor() = default;
    // True when the event was taken.
    virtual bool InterceptInputEvent(const InputEvent& event) = 0;
};

struct Input {
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);  // pressed this frame
    static bool GetKeyUp(KeyCode key);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();  // screen pixels, origin bottom-left
    static float mouseWheel();       // wheel notches turned this frame, positive up
    // This frame's events in arrival order.
    static const std::vector<InputEvent>& events();
    // Runtimes and scripts queue events; they are applied at the start of the next frame.
    static void Queue(const InputEvent& event);
    // The first filter (adverts that cover the game); nullptr removes it.
    static void SetEventFilter(InputEventFilter* filter);
    // Filters that see the events after the first one (the game service's screens).
    static void AddEventFilter(InputEventFilter* filter);
    static void RemoveEventFilter(InputEventFilter* filter);
    // One interceptor at a time; nullptr removes it.
    static void SetInterceptor(InputInterceptor* interceptor);
    static InputInterceptor* interceptor();
};

}  // namespace hl
