#pragma once
// Which keyboard keys play the game: the player can bind Jump, Left, Right and Pause to keys of their
// choice (the settings panel's controls row); Escape stays the back key, and Up, Down and Return stay the
// screens' focus keys (Up and Return also jump in one-tap play), so those and F11 (fullscreen) are refused.
// A key serves one action at most: binding a key another action uses is refused, and nothing changes.
//
// Keys are named as the desktop's keyboard layer names them ("Space", "P", "Left", "A"); the runtime turns
// a pressed key's name into the action's KeyCode through ActionFor. Bindings live in the config folder
// ("keys.json": {"jump": "Space", ...}); an entry that is missing, unknown, reserved or a duplicate falls
// back to its default, with one log line for the whole file.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/function.h"
#include "platform/engine/input.h"

namespace hl {

enum class KeyAction : std::uint8_t { Jump, Left, Right, Pause, Count };

enum class BindResult : std::uint8_t { Bound, Unchanged, Conflict, Reserved, Cancelled };

struct BindOutcome {
    BindResult result = BindResult::Bound;
    KeyAction action = KeyAction::Jump;
    std::string key;            // the key pressed
    KeyAction other = KeyAction::Jump;  // for Conflict: the action that has the key
};

struct KeyBindings {
    static constexpr int ActionCount = static_cast<int>(KeyAction::Count);
    static std::string_view ActionName(KeyAction action);  // "jump", "left", "right", "pause"
    static KeyCode CodeOf(KeyAction action);
    static std::string_view DefaultKeyOf(KeyAction action);
    static const std::string& KeyOf(KeyAction action);
    static std::optional<KeyAction> ActionFor(std::string_view key);
    static bool IsReserved(std::string_view key);

    // Binds and stores; refuses (and changes nothing) on a reserved key or one another action has.
    static BindOutcome Bind(KeyAction action, std::string_view key);
    static void ResetToDefaults();  // in memory only
    static void Load();             // from the config folder; defaults where it cannot
    static bool Save();

    // "Press the new key": the next key the runtime offers goes to `action` (Escape cancels) and `done`
    // hears how it went. Starting another capture replaces the first.
    using CaptureDone = Function<void(const BindOutcome&)>;
    static void BeginCapture(KeyAction action, CaptureDone done);
    static void CancelCapture();
    static std::optional<KeyAction> capturing();
    // The runtime offers every key press here first; true when a capture took it.
    static bool OfferKey(std::string_view key);
};

}  // namespace hl
