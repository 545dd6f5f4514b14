#pragma once
// Timed input scripts: one action per line, "t=<unscaled seconds> <action> ...", '#' starts a comment.
//   tap X Y | down X Y | up X Y | move X Y     pointer at reference-canvas coordinates (1080 x 1920, origin bottom-left)
//   key back|left|right|up|down|enter|jump|pause [down|up]   default: press and release
//   click <object path>                        tap the centre of a scene object
//   clock +S | clock -S                        move the platform clock by S seconds (at most 100 years)
//   resize W H                                 the screen (window) becomes W x H pixels
//   background | foreground | quit
// Numbers are finite; the text is UTF-8.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace hl {

struct ScriptAction {
    enum class Kind { Tap, Down, Up, Move, Key, Click, Clock, Resize, Background, Foreground, Quit };
    double at = 0;
    Kind kind = Kind::Tap;
    Vector2 point{0, 0};
    KeyCode key = KeyCode::None;
    int keyPhase = 0;  // 0 press and release, 1 down, 2 up
    int width = 0, height = 0;  // resize
    std::string path;
    double seconds = 0;
    int line = 0;
};

// Parses a whole script; on the first bad line returns nothing and sets `error` to "line N: ...".
std::optional<std::vector<ScriptAction>> ParseScript(const std::string& text, std::string& error);
// Reads and parses a script file; an empty path gives no actions. Nothing on failure, with `error` set to one
// line naming the file ("bad script F: line N: ..."), for the runtime to print like an argument error.
std::optional<std::vector<ScriptAction>> LoadScriptFile(const std::string& path, std::string& error);

class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptAction> actions) : actions_(std::move(actions)) {}
    // Finds the screen-pixel centre of a scene object for "click"; the UI layer installs it.
    using ClickResolver = Function<std::optional<Vector2>(const std::string& path)>;
    static void SetClickResolver(ClickResolver resolver);
    // Changes the screen size for "resize"; without one the platform's screen size is set directly
    // (headless). The desktop runtime resizes its window.
    using ResizeHandler = Function<void(int width, int height)>;
    static void SetResizeHandler(ResizeHandler handler);

    // Queues everything due by `unscaledTime`. Returns false once a quit action has run.
    bool Update(double unscaledTime, Engine& engine);
    bool finished() const { return next_ >= actions_.size(); }

private:
    void Pointer(InputEventType type, Vector2 canvasPoint);
    std::vector<ScriptAction> actions_;
    std::size_t next_ = 0;
};

// Reference canvas point to screen pixels for the current screen size.
Vector2 CanvasToScreen(Vector2 canvasPoint);

}  // namespace hl
