/*
 * Maps four game actions to key names, one key per action, and keeps the choice in the settings
 * file "keys". All calls share one process-wide state: the current keys and a pending capture.
 * Load rebuilds the keys from the defaults and the file, while Bind changes one and saves the
 * whole set. While a capture is pending, the next key offered through OfferKey is tried with Bind,
 * or cancels it if it is Escape, and the waiting callback gets the outcome.
 */
#include "platform/key_bindings.h"

#include "platform/config_store.h"
#include "platform/engine/log.h"

namespace hl {

namespace {

constexpr const char* BindingsFile = "keys";
// These three tables share one index, the number behind KeyAction, so their order must change
// together. The names are also the field names in the stored file; renaming one makes Load miss
// the player's saved key and use the default.
constexpr std::array<std::string_view, KeyBindings::ActionCount> Names{"jump", "left", "right", "pause"};
constexpr std::array<std::string_view, KeyBindings::ActionCount> Defaults{"Space", "Left", "Right", "P"};
constexpr std::array<KeyCode, KeyBindings::ActionCount> Codes{KeyCode::Jump, KeyCode::Left, KeyCode::Right,
                                                              KeyCode::Pause};
// Keys that no action may take. Bind refuses them and Load treats them as unusable, so a
// hand-edited file cannot bring one in.
constexpr std::array<std::string_view, 6> Reserved{"Escape", "Return", "Keypad Enter", "Up", "Down", "F11"};

struct BindingState {
    std::array<std::string, KeyBindings::ActionCount> keys;
    std::optional<KeyAction> capture;
    KeyBindings::CaptureDone done;
    // Starts from the defaults, so lookups work even before Load has run.
    BindingState() {
        for (int i = 0; i < KeyBindings::ActionCount; ++i) keys[static_cast<std::size_t>(i)] = std::string(Defaults[static_cast<std::size_t>(i)]);
    }
};

BindingState& State() {
    static BindingState state;
    return state;
}

std::size_t Index(KeyAction a) { return static_cast<std::size_t>(a); }

}  // namespace

std::string_view KeyBindings::ActionName(KeyAction action) { return Names[Index(action)]; }
KeyCode KeyBindings::CodeOf(KeyAction action) { return Codes[Index(action)]; }
std::string_view KeyBindings::DefaultKeyOf(KeyAction action) { return Defaults[Index(action)]; }
const std::string& KeyBindings::KeyOf(KeyAction action) { return State().keys[Index(action)]; }

std::optional<KeyAction> KeyBindings::ActionFor(std::string_view key) {
    const auto& keys = State().keys;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return static_cast<KeyAction>(i);
    return std::nullopt;
}

bool KeyBindings::IsReserved(std::string_view key) {
    for (std::string_view r : Reserved)
        if (r == key) return true;
    return false;
}

// Changes nothing unless the key is free. With the default keys, binding left to "Space" gives
// Conflict with the jump action in `other`, and binding jump to "Space" again gives Unchanged.
BindOutcome KeyBindings::Bind(KeyAction action, std::string_view key) {
    BindOutcome out;
    out.action = action;
    out.key = std::string(key);
    if (key.empty() || IsReserved(key)) {
        out.result = BindResult::Reserved;
        return out;
    }
    if (auto holder = ActionFor(key)) {
        out.other = *holder;
        out.result = *holder == action ? BindResult::Unchanged : BindResult::Conflict;
        return out;
    }
    State().keys[Index(action)] = out.key;
    Save();
    out.result = BindResult::Bound;
    return out;
}

// Affects memory only; the stored file stays as it is until the next Save.
void KeyBindings::ResetToDefaults() { State().keys = BindingState().keys; }

void KeyBindings::Load() {
    ResetToDefaults();
    const auto stored = ConfigStore::Read(BindingsFile);
    if (!stored) return;
    // The file is merged into a copy, so the live keys remain the defaults until all checks have
    // passed.
    std::array<std::string, ActionCount> keys = State().keys;
    std::string unusable;
    for (int i = 0; i < ActionCount; ++i) {
        const auto a = static_cast<KeyAction>(i);
        const auto it = stored->find(std::string(ActionName(a)));
        if (it == stored->end()) continue;  // older file or hand-trimmed: the default stays
        const bool usable = it->is_string() && !it->get<std::string>().empty() && !IsReserved(it->get<std::string>());
        if (usable) keys[Index(a)] = it->get<std::string>();
        else unusable += (unusable.empty() ? "" : ", ") + std::string(ActionName(a));
    }
    // A key named twice keeps only its first action; the later ones go back to their defaults.
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (keys[i] == keys[j]) {
                // If jump and left both name "A", jump keeps it and left returns to "Left".
                unusable += (unusable.empty() ? "" : ", ") + std::string(Names[i]);
                keys[i] = std::string(Defaults[i]);
            }
    // A default brought back may now collide with a kept binding: then every binding goes back.
    bool clash = false;
    // A file that binds jump to "Left" and has no entry for left ends here: left's default equals
    // jump's key, and resetting left gives "Left" again. The early return then leaves the defaults
    // set at the top.
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) clash = clash || keys[i] == keys[j];
    if (clash) {
        LogWarning("Key bindings in {} conflict; using the default keys.", ConfigStore::PathOf(BindingsFile));
        return;
    }
    if (!unusable.empty())
        LogWarning("Key bindings in {} cannot be used for {}; those keep their defaults.",
                   ConfigStore::PathOf(BindingsFile), unusable);
    State().keys = keys;
}

bool KeyBindings::Save() {
    nlohmann::json out = nlohmann::json::object();
    for (int i = 0; i < ActionCount; ++i) out[std::string(Names[static_cast<std::size_t>(i)])] = State().keys[static_cast<std::size_t>(i)];
    return ConfigStore::Write(BindingsFile, out);
}

void KeyBindings::BeginCapture(KeyAction action, CaptureDone done) {
    State().capture = action;
    State().done = std::move(done);
}

void KeyBindings::CancelCapture() {
    BindingState& s = State();
    if (!s.capture) return;
    BindOutcome out;
    out.result = BindResult::Cancelled;
    out.action = *s.capture;
    // The capture is cleared and the callback moved out before it is called, so the callback may
    // begin a new capture without having it wiped afterwards.
    s.capture.reset();
    auto done = std::move(s.done);
    s.done = nullptr;
    if (done) done(out);
}

std::optional<KeyAction> KeyBindings::capturing() { return State().capture; }

bool KeyBindings::OfferKey(std::string_view key) {
    BindingState& s = State();
    if (!s.capture) return false;
    if (key == "Escape") {
        CancelCapture();
        return true;
    }
    // One key ends the capture whatever Bind says; after Reserved or Conflict the caller has to
    // begin another.
    const BindOutcome out = Bind(*s.capture, key);
    s.capture.reset();
    auto done = std::move(s.done);
    s.done = nullptr;
    if (done) done(out);
    return true;
}

}  // namespace hl
