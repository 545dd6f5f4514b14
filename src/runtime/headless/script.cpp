#include "runtime/headless/script.h"

#include <fstream>
#include <sstream>

#include "engine/core/platform_state.h"

namespace hl {

namespace {
ScriptPlayer::ClickResolver& Resolver() {
    static ScriptPlayer::ClickResolver resolver;
    return resolver;
}

KeyCode ScriptKeyCode(const std::string& name) {
    static const std::pair<const char*, KeyCode> names[] = {
        {"back", KeyCode::Escape}, {"left", KeyCode::Left}, {"right", KeyCode::Right}, {"up", KeyCode::Up},
        {"down", KeyCode::Down},   {"enter", KeyCode::Return}, {"jump", KeyCode::Jump}, {"pause", KeyCode::Pause}};
    for (const auto& [n, code] : names)
        if (name == n) return code;
    return KeyCode::None;
}

bool ReadNumber(std::istringstream& in, double& out) {
    std::string token;
    if (!(in >> token)) return false;
    try {
        std::size_t used = 0;
        out = std::stod(token, &used);
        return used == token.size();
    } catch (...) {
        return false;
    }
}
}  // namespace

void ScriptPlayer::SetClickResolver(ClickResolver resolver) { Resolver() = std::move(resolver); }

Vector2 CanvasToScreen(Vector2 p) {
    const float scale = static_cast<float>(Screen::height()) / 1920.0f;
    return p * scale;
}

std::optional<std::vector<ScriptAction>> ParseScript(const std::string& text, std::string& error) {
    std::vector<ScriptAction> actions;
    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(lines, raw)) {
        ++lineNo;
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
            if (timeToken.rfind("t=", 0) != 0) return fail("expected t=<seconds>, got \"" + timeToken + "\"");
            ScriptAction a;
            a.line = lineNo;
            try {
                std::size_t used = 0;
                a.at = std::stod(timeToken.substr(2), &used);
                if (used != timeToken.size() - 2 || a.at < 0) return fail("bad time \"" + timeToken + "\"");
            } catch (...) {
                return fail("bad time \"" + timeToken + "\"");
            }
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
                if (phase.empty()) a.keyPhase = 0;
                else if (phase == "down") a.keyPhase = 1;
                else if (phase == "up") a.keyPhase = 2;
                else return fail("key phase must be down or up");
            } else if (verb == "click") {
                std::string rest;
                std::getline(in, rest);
                const auto b = rest.find_first_not_of(' ');
                if (b == std::string::npos) return fail("click needs an object path");
                a.kind = ScriptAction::Kind::Click;
                a.path = rest.substr(b);
                while (!a.path.empty() && (a.path.back() == ' ' || a.path.back() == '\r')) a.path.pop_back();
            } else if (verb == "clock") {
                if (!ReadNumber(in, a.seconds)) return fail("clock needs +S or -S seconds");
                a.kind = ScriptAction::Kind::Clock;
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
    std::stable_sort(actions.begin(), actions.end(),
                     [](const ScriptAction& x, const ScriptAction& y) { return x.at < y.at; });
    return actions;
}

std::optional<std::vector<ScriptAction>> LoadScriptFile(const std::string& path) {
    if (path.empty()) return std::vector<ScriptAction>{};
    std::ifstream in(path);
    if (!in) {
        LogError("Cannot read the script {}.", path);
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    auto parsed = ParseScript(ss.str(), error);
    if (!parsed) LogError("Bad script {}: {}", path, error);
    return parsed;
}

void ScriptPlayer::Pointer(InputEventType type, Vector2 canvasPoint) {
    InputEvent ev;
    ev.type = type;
    ev.position = CanvasToScreen(canvasPoint);
    Input::Queue(ev);
}

bool ScriptPlayer::Update(double unscaledTime, Engine& engine) {
    while (next_ < actions_.size() && actions_[next_].at <= unscaledTime + 1e-9) {
        const ScriptAction& a = actions_[next_++];
        switch (a.kind) {
            case ScriptAction::Kind::Tap:
                Pointer(InputEventType::PointerDown, a.point);
                Pointer(InputEventType::PointerUp, a.point);
                break;
            case ScriptAction::Kind::Down: Pointer(InputEventType::PointerDown, a.point); break;
            case ScriptAction::Kind::Up: Pointer(InputEventType::PointerUp, a.point); break;
            case ScriptAction::Kind::Move: Pointer(InputEventType::PointerMove, a.point); break;
            case ScriptAction::Kind::Key: {
                InputEvent ev;
                ev.key = a.key;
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
                ev.position = *at;
                ev.type = InputEventType::PointerDown;
                Input::Queue(ev);
                ev.type = InputEventType::PointerUp;
                Input::Queue(ev);
                break;
            }
            case ScriptAction::Kind::Clock:
                Clock::Advance(a.seconds);
                HL_TRACE("clock", {{"now", Clock::Now().ToIsoString()}});
                break;
            case ScriptAction::Kind::Background: engine.SetApplicationPaused(true); break;
            case ScriptAction::Kind::Foreground: engine.SetApplicationPaused(false); break;
            case ScriptAction::Kind::Quit: return false;
        }
    }
    return true;
}

}  // namespace hl
