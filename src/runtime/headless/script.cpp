/*
 * Turns a text of timed actions into a sorted list and plays it into the engine's input queue.
 * Parsing is all or nothing: the first error found is reported with its line number and no actions
 * are returned. The player walks the list forwards once, firing whatever is due at the time it is
 * given, so it needs a call per frame before the engine's frame. Clicks on named objects and
 * window resizes go through two handlers shared by all players, which may be set or left empty.
 */
#include "runtime/headless/script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/platform_state.h"

namespace hl {

namespace {
// Empty until SetClickResolver fills it. Update tests it first, since calling an empty
// std::function throws.
ScriptPlayer::ClickResolver& Resolver() {
    static ScriptPlayer::ClickResolver resolver;
    return resolver;
}
ScriptPlayer::ResizeHandler& Resizer() {
    static ScriptPlayer::ResizeHandler handler;
    return handler;
}

KeyCode ScriptKeyCode(const std::string& name) {
    static const std::pair<const char*, KeyCode> names[] = {
        {"back", KeyCode::Escape}, {"left", KeyCode::Left}, {"right", KeyCode::Right}, {"up", KeyCode::Up},
        {"down", KeyCode::Down},   {"enter", KeyCode::Return}, {"jump", KeyCode::Jump}, {"pause", KeyCode::Pause}};
    for (const auto& [n, code] : names)
        if (name == n) return code;
    return KeyCode::None;
}

// The furthest one "clock" line may move the clock: a century either way keeps dates in range.
constexpr double MaxClockMoveSeconds = 100.0 * 365.25 * 86400.0;

// A finite number filling the whole token; one leading '+' is allowed ("clock +3600").
bool ParseFinite(std::string_view token, double& out) {
    // from_chars takes a minus but no plus, so one is stripped here; the next line then refuses
    // "++5".
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    if (token.empty() || token.front() == '+') return false;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), out);
    // The end test refuses trailing text such as "12px"; isfinite refuses "inf" and "nan", which
    // from_chars accepts.
    return error == std::errc() && end == token.data() + token.size() && std::isfinite(out);
}

bool ReadNumber(std::istringstream& in, double& out) {
    std::string token;
    return (in >> token) && ParseFinite(token, out);
}

// Where the text stops being UTF-8 (overlong forms and surrogates included), or npos.
std::size_t FirstInvalidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0, min = 0;
        if (c < 0x80) { ++i; continue; }
        // The lead byte's top bits give the length and its low bits start the code. min is the
        // smallest code that needs that length; a lone continuation byte matches no case and is
        // returned as bad.
        if ((c & 0xE0) == 0xC0) { length = 2; code = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { length = 3; code = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { length = 4; code = c & 0x07; min = 0x10000; }
        else return i;
        if (i + length > text.size()) return i;
        for (std::size_t k = 1; k < length; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return i;
            // E2 82 AC builds up as 0x2, 0x82, 0x20AC, six bits per byte.
            code = (code << 6) | (cc & 0x3F);
        }
        // C0 AF decodes to 0x2F, which is below the min of 0x80, so the overlong form is refused.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
        i += length;
    }
    return std::string_view::npos;
}
}  // namespace

void ScriptPlayer::SetClickResolver(ClickResolver resolver) { Resolver() = std::move(resolver); }
void ScriptPlayer::SetResizeHandler(ResizeHandler handler) { Resizer() = std::move(handler); }

// Reads the height when called, so a point played after a resize is scaled to the new screen: at
// 960 high, (540, 960) becomes (270, 480). Width plays no part, which matches a canvas fixed at
// 1920 high.
Vector2 CanvasToScreen(Vector2 p) {
    const float scale = static_cast<float>(Screen::height()) / 1920.0f;
    return p * scale;
}

std::optional<std::vector<ScriptAction>> ParseScript(const std::string& text, std::string& error) {
    std::vector<ScriptAction> actions;
    if (const std::size_t bad = FirstInvalidUtf8(text); bad != std::string_view::npos) {
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(bad), '\n');
        error = "line " + std::to_string(line) + ": the script is not UTF-8 text";
        return std::nullopt;
    }
    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(lines, raw)) {
        ++lineNo;
        // Cut before the line is split, so neither # nor | can be part of a click path.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        // A line may hold several actions joined by " | ".
        std::size_t start = 0;
        while (start <= raw.size()) {
            std::size_t bar = raw.find('|', start);
            std::string part = raw.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            start = bar == std::string::npos ? raw.size() + 1 : bar + 1;
            std::istringstream in(part);
            std::string timeToken;
            if (!(in >> timeToken)) continue;  // blank
            auto fail = [&](const std::string& why) {
                error = "line " + std::to_string(lineNo) + ": " + why;
                return std::nullopt;
            };
            // Each part needs its own time, also after a bar: "t=1 down 5 5 | t=2 up 5 5".
            if (timeToken.rfind("t=", 0) != 0) return fail("expected t=<seconds>, got \"" + timeToken + "\"");
            ScriptAction a;
            a.line = lineNo;
            if (!ParseFinite(std::string_view(timeToken).substr(2), a.at) || a.at < 0)
                return fail("bad time \"" + timeToken + "\" (finite seconds, 0 or more)");
            std::string verb;
            if (!(in >> verb)) return fail("missing action");
            if (verb == "tap" || verb == "down" || verb == "up" || verb == "move") {
                double x = 0, y = 0;
                if (!ReadNumber(in, x) || !ReadNumber(in, y)) return fail(verb + " needs X and Y");
                a.kind = verb == "tap" ? ScriptAction::Kind::Tap
                         : verb == "down" ? ScriptAction::Kind::Down
                         : verb == "up"   ? ScriptAction::Kind::Up
                                          : ScriptAction::Kind::Move;
                a.point = {static_cast<float>(x), static_cast<float>(y)};
            } else if (verb == "key") {
                std::string name, phase;
                in >> name >> phase;
                a.kind = ScriptAction::Kind::Key;
                a.key = ScriptKeyCode(name);
                if (a.key == KeyCode::None)
                    return fail("unknown key \"" + name + "\" (back, left, right, up, down, enter, jump or pause)");
                // 0 is a full press, down and up together; 1 only presses and 2 only releases.
                if (phase.empty()) a.keyPhase = 0;
                else if (phase == "down") a.keyPhase = 1;
                else if (phase == "up") a.keyPhase = 2;
                else return fail("key phase must be down or up");
            } else if (verb == "click") {
                // Paths may hold spaces, so the rest of the part is taken whole and only its ends
                // are trimmed.
                std::string rest;
                std::getline(in, rest);
                const auto b = rest.find_first_not_of(' ');
                if (b == std::string::npos) return fail("click needs an object path");
                a.kind = ScriptAction::Kind::Click;
                a.path = rest.substr(b);
                while (!a.path.empty() && (a.path.back() == ' ' || a.path.back() == '\r')) a.path.pop_back();
            } else if (verb == "clock") {
                if (!ReadNumber(in, a.seconds)) return fail("clock needs +S or -S finite seconds");
                if (std::abs(a.seconds) > MaxClockMoveSeconds) return fail("clock moves at most 100 years at a time");
                a.kind = ScriptAction::Kind::Clock;
            } else if (verb == "resize") {
                // Read as doubles and range-checked before the casts to int, so a huge number
                // cannot overflow them; the casts then catch fractions such as 640.5.
                double w = 0, h = 0;
                if (!ReadNumber(in, w) || !ReadNumber(in, h) || w < 64 || h < 64 || w > 16384 || h > 16384 ||
                    w != static_cast<int>(w) || h != static_cast<int>(h))
                    return fail("resize needs a width and a height in whole pixels, 64 to 16384");
                a.kind = ScriptAction::Kind::Resize;
                a.width = static_cast<int>(w);
                a.height = static_cast<int>(h);
            } else if (verb == "background") {
                a.kind = ScriptAction::Kind::Background;
            } else if (verb == "foreground") {
                a.kind = ScriptAction::Kind::Foreground;
            } else if (verb == "quit") {
                a.kind = ScriptAction::Kind::Quit;
            } else {
                return fail("unknown action \"" + verb + "\"");
            }
            actions.push_back(std::move(a));
        }
    }
    // Stable, so actions with the same time play in the order written: a down before its up.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const ScriptAction& x, const ScriptAction& y) { return x.at < y.at; });
    return actions;
}

std::optional<std::vector<ScriptAction>> LoadScriptFile(const std::string& path, std::string& error) {
    if (path.empty()) return std::vector<ScriptAction>{};
    // Binary mode leaves any carriage return in the text; reading tokens skips it as white space
    // and the click path trims it.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + path;
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string why;
    auto parsed = ParseScript(ss.str(), why);
    if (!parsed) error = "bad script " + path + ": " + why;
    return parsed;
}

void ScriptPlayer::Pointer(InputEventType type, Vector2 canvasPoint) {
    InputEvent ev;
    ev.type = type;
    ev.position = CanvasToScreen(canvasPoint);
    Input::Queue(ev);
}

// Plays what is due, several actions in one call if need be, and returns false at a quit. Actions
// behind the quit stay unplayed, though events from before it in the same call have already been
// queued.
bool ScriptPlayer::Update(double unscaledTime, Engine& engine) {
    // The slack catches an action whose time the summed frame steps miss by rounding; it matches
    // the headless loop's own.
    while (next_ < actions_.size() && actions_[next_].at <= unscaledTime + 1e-9) {
        const ScriptAction& a = actions_[next_++];
        switch (a.kind) {
            case ScriptAction::Kind::Tap:
                // Both events are queued in the same call, so a tap has no length; a hold needs
                // down and up at separate times.
                Pointer(InputEventType::PointerDown, a.point);
                Pointer(InputEventType::PointerUp, a.point);
                break;
            case ScriptAction::Kind::Down: Pointer(InputEventType::PointerDown, a.point); break;
            case ScriptAction::Kind::Up: Pointer(InputEventType::PointerUp, a.point); break;
            case ScriptAction::Kind::Move: Pointer(InputEventType::PointerMove, a.point); break;
            case ScriptAction::Kind::Key: {
                InputEvent ev;
                ev.key = a.key;
                // Phase 0 passes both tests, so the press is queued before the release.
                if (a.keyPhase != 2) {
                    ev.type = InputEventType::KeyDown;
                    Input::Queue(ev);
                }
                if (a.keyPhase != 1) {
                    ev.type = InputEventType::KeyUp;
                    Input::Queue(ev);
                }
                break;
            }
            case ScriptAction::Kind::Click: {
                std::optional<Vector2> at;
                if (Resolver()) at = Resolver()(a.path);
                if (!at) {
                    LogWarning("Script line {}: nothing to click at {}.", a.line, a.path);
                    break;
                }
                HL_TRACE("script_click", {{"path", a.path}});
                InputEvent ev;
                // Used unscaled, unlike the points in Pointer, so the resolver must answer in
                // screen pixels.
                ev.position = *at;
                ev.type = InputEventType::PointerDown;
                Input::Queue(ev);
                ev.type = InputEventType::PointerUp;
                Input::Queue(ev);
                break;
            }
            case ScriptAction::Kind::Clock:
                // The script's own times follow unscaledTime, so moving the clock does not make
                // later actions due.
                Clock::Advance(a.seconds);
                HL_TRACE("clock", {{"now", Clock::Now().ToIsoString()}});
                break;
            case ScriptAction::Kind::Resize:
                // A handler takes over the whole change; without one just the stored size is set.
                // The trace below reads the size back, so it shows what took effect.
                if (Resizer()) {
                    Resizer()(a.width, a.height);
                } else {
                    Platform().screenWidth = a.width;
                    Platform().screenHeight = a.height;
                }
                HL_TRACE("resize", {{"width", Screen::width()}, {"height", Screen::height()}});
                break;
            case ScriptAction::Kind::Background: engine.SetApplicationPaused(true); break;
            case ScriptAction::Kind::Foreground: engine.SetApplicationPaused(false); break;
            case ScriptAction::Kind::Quit: return false;
        }
    }
    return true;
}

}  // namespace hl
