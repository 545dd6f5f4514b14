#pragma once
// Keys and pointers as the frame sees them. Runtimes feed events; the UI event system consumes pointers.
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"

namespace hl {

enum class KeyCode : std::uint8_t { None, Escape, Left, Right, Up, Down, Space, Return, Count };

enum class InputEventType : std::uint8_t { PointerDown, PointerUp, PointerMove, PointerExit, KeyDown, KeyUp };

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

struct Input {
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);  // pressed this frame
    static bool GetKeyUp(KeyCode key);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();  // screen pixels, origin bottom-left
    // This frame's events in arrival order.
    static const std::vector<InputEvent>& events();
    // Runtimes and scripts queue events; they are applied at the start of the next frame.
    static void Queue(const InputEvent& event);
    // The first filter (adverts that cover the game); nullptr removes it.
    static void SetEventFilter(InputEventFilter* filter);
    // Filters that see the events after the first one (the game service's screens).
    static void AddEventFilter(InputEventFilter* filter);
    static void RemoveEventFilter(InputEventFilter* filter);
};

}  // namespace hl
