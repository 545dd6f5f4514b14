// The desktop's controls: key bindings kept in the config folder, conflicts refused, damaged files read as
// defaults; pad buttons and the stick arrive as the same game keys as their keyboard twins; the
// letterboxed canvas and pointers on its bars; the window's stored placement.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/config_store.h"
#include "platform/engine.h"
#include "platform/key_bindings.h"
#include "runtime/desktop/sdl_input.h"
#include "runtime/desktop/window_state.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

// A config folder of its own, and the warnings the code under test logs (through the trace).
class ConfigFolder : public ::testing::Test {
protected:
    // The process id in the folder name keeps test programs running side by side apart. The folder
    // is emptied first in case an earlier run left files there, and it must exist before the trace
    // opens inside it. The bindings are static, so they are reset here as well.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hl_config_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ConfigStore::SetDirectory(dir.string());
        KeyBindings::ResetToDefaults();
        Trace::Open((dir / "trace.jsonl").string());
    }
    void TearDown() override {
        // The trace file lies in the folder removed at the end, so it is closed first.
        Trace::Close();
        // A capture left open would take the next test's first key, and its callback may refer to
        // local variables of a test that has ended.
        KeyBindings::CancelCapture();
        KeyBindings::ResetToDefaults();
        ConfigStore::SetDirectory("");
        fs::remove_all(dir);
    }
    void WriteFile(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the whole text is
        // on disk before the code under test reads it.
        std::ofstream(dir / (name + ".json")) << text;
    }
    std::string ReadFile(const std::string& name) {
        std::ifstream in(dir / (name + ".json"));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Warnings logged since the last call (the trace starts afresh each time).
    int NewWarnings() {
        // Closing comes first so that the lines logged so far are in the file when it is read.
        Trace::Close();
        std::ifstream in(dir / "trace.jsonl");
        std::string line;
        // A line counts when it holds the level exactly as the search text spells it, without
        // spaces. The comparison adds 1 for a match and 0 otherwise.
        int n = 0;
        while (std::getline(in, line)) n += line.find("\"level\":\"warning\"") != std::string::npos;
        Trace::Open((dir / "trace.jsonl").string());
        return n;
    }
    fs::path dir;
};

using KeyBindingsStore = ConfigFolder;

// There is no save call in this test: Bind has to store the change itself for the later Load to
// find it.
TEST_F(KeyBindingsStore, BindingsAreStoredAndReadBackAndConflictsAreRefused) {
    EXPECT_EQ(KeyBindings::KeyOf(KeyAction::Jump), "Space");
    EXPECT_EQ(KeyBindings::KeyOf(KeyAction::Pause), "P");
    BindOutcome out = KeyBindings::Bind(KeyAction::Jump, "W");
    EXPECT_EQ(out.result, BindResult::Bound);
    // Left already has the left arrow: Pause cannot take it, and nothing changes.
    out = KeyBindings::Bind(KeyAction::Pause, "Left");
    EXPECT_EQ(out.result, BindResult::Conflict);
    // On a conflict the outcome also names the action that holds the key. \"Left\" is both an
    // action and the name of its arrow key here.
    EXPECT_EQ(out.other, KeyAction::Left);
    EXPECT_EQ(KeyBindings::KeyOf(KeyAction::Pause), "P");
    EXPECT_EQ(KeyBindings::KeyOf(KeyAction::Left), "Left");
    EXPECT_EQ(KeyBindings::Bind(KeyAction::Jump, "W").result, BindResult::Unchanged);
    // The screens' own keys and fullscreen stay theirs.
    for (const char* reserved : {"Escape", "Return", "Up", "Down", "F11", ""})
        EXPECT_EQ(KeyBindings::Bind(KeyAction::Right, reserved).result, BindResult::Reserved) << reserved;

    // Resetting in memory before Load shows that W comes from the file. It also means that
    // ResetToDefaults must not write the defaults over the stored bindings.
    KeyBindings::ResetToDefaults();
    KeyBindings::Load();
    EXPECT_EQ(KeyBindings::KeyOf(KeyAction::Jump), "W");
    EXPECT_EQ(KeyBindings::ActionFor("W"), KeyAction::Jump);
    // Binding replaces the old key and does not add a second one, so Space no longer belongs to an
    // action.
    EXPECT_FALSE(KeyBindings::ActionFor("Space"));
    EXPECT_EQ(NewWarnings(), 0);
}

// Each capture ends with the first key offered, whether that key is bound, refused or cancels, so
// every try needs its own BeginCapture. Three captures make three callbacks, and the Q offered in
// between reaches none.
TEST_F(KeyBindingsStore, CaptureTakesTheNextKeyAndEscapeCancels) {
    BindOutcome heard;
    int calls = 0;
    // The callback holds references to heard and calls, which therefore have to outlive the
    // capture.
    KeyBindings::BeginCapture(KeyAction::Pause, [&](const BindOutcome& o) { heard = o, ++calls; });
    EXPECT_EQ(KeyBindings::capturing(), KeyAction::Pause);
    EXPECT_TRUE(KeyBindings::OfferKey("Right"));  // taken, refused: Right is Right's
    EXPECT_EQ(heard.result, BindResult::Conflict);
    EXPECT_FALSE(KeyBindings::capturing());
    EXPECT_FALSE(KeyBindings::OfferKey("Q"));  // no capture: the key plays as usual
    KeyBindings::BeginCapture(KeyAction::Pause, [&](const BindOutcome& o) { heard = o, ++calls; });
    EXPECT_TRUE(KeyBindings::OfferKey("Escape"));
    EXPECT_EQ(heard.result, BindResult::Cancelled);
    KeyBindings::BeginCapture(KeyAction::Pause, [&](const BindOutcome& o) { heard = o, ++calls; });
    EXPECT_TRUE(KeyBindings::OfferKey("Q"));
    EXPECT_EQ(heard.result, BindResult::Bound);
    EXPECT_EQ(KeyBindings::KeyOf(KeyAction::Pause), "Q");
    EXPECT_EQ(calls, 3);
}

TEST_F(KeyBindingsStore, DamagedOrHandEditedFilesFallBackWithOneLogLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* jump;
        const char* pause;
        int warnings;
    };
    // An entry that cannot be used falls back alone and leaves the others standing. In
    // \"duplicate\" Jump gets Q and Pause stays on P. In \"default taken back\" Pause keeps its
    // own P, so Jump returns to Space. A missing entry is normal and logs nothing.
    const Case cases[] = {
        {"not json", "{\"jump\": \"W\"", "Space", "P", 1},
        {"not an object", "[\"W\"]", "Space", "P", 1},
        {"one bad entry", "{\"jump\": 7, \"pause\": \"Q\"}", "Space", "Q", 1},
        {"reserved key", "{\"jump\": \"F11\", \"pause\": \"Q\"}", "Space", "Q", 1},
        {"duplicate", "{\"jump\": \"Q\", \"pause\": \"Q\"}", "Q", "P", 1},
        {"entry missing", "{\"pause\": \"Q\"}", "Space", "Q", 0},
        {"default taken back", "{\"jump\": \"P\", \"pause\": \"P\"}", "Space", "P", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("keys", c.text);
        // The count is thrown away: the call only clears earlier warnings, so that the check below
        // sees those of this case alone.
        NewWarnings();
        // Nothing resets the bindings between cases, so Load must start from the defaults itself.
        // \"entry missing\" expects Space although the case before it left Jump on Q.
        KeyBindings::Load();
        EXPECT_EQ(KeyBindings::KeyOf(KeyAction::Jump), c.jump);
        EXPECT_EQ(KeyBindings::KeyOf(KeyAction::Pause), c.pause);
        EXPECT_EQ(NewWarnings(), c.warnings);
    }
}

// ---- keys and pads through the one mapper ----

SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    // Zero means no modifier is held. The fullscreen test passes KMOD_LALT to turn Return into
    // Alt+Return.
    e.key.keysym.mod = mod;
    return e;
}
SDL_Event PadButton(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = button;
    return e;
}
SDL_Event PadAxis(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    // SDL gives axis values from -32768 to 32767, with right and down positive on the sticks.
    e.caxis.value = value;
    return e;
}

// Feeds the events in order to the caller's mapper, so what it remembers, such as a stick held
// over, carries on from one event and one call to the next. The signal each call returns is
// dropped, so the fullscreen test calls the mapper directly.
std::vector<InputEvent> Translate(SdlInputMapper& mapper, std::initializer_list<SDL_Event> events) {
    std::vector<InputEvent> out;
    for (const SDL_Event& e : events) mapper.Translate(e, out);
    return out;
}

using Controls = ConfigFolder;

TEST_F(Controls, PadButtonsArriveAsTheSameKeysAsTheirKeyboardTwins) {
    struct Twin {
        SDL_Keycode key;
        Uint8 button;
        KeyCode code;
    };
    const Twin twins[] = {
        {SDLK_RETURN, SDL_CONTROLLER_BUTTON_A, KeyCode::Return},
        {SDLK_ESCAPE, SDL_CONTROLLER_BUTTON_B, KeyCode::Escape},
        {SDLK_p, SDL_CONTROLLER_BUTTON_START, KeyCode::Pause},
        {SDLK_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::Left},
        {SDLK_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyCode::Right},
        {SDLK_UP, SDL_CONTROLLER_BUTTON_DPAD_UP, KeyCode::Up},
        {SDLK_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyCode::Down},
    };
    // One mapper serves all the pairs. Each press is followed by its release, so no key is still
    // down when the next pair starts.
    SdlInputMapper mapper;
    for (const Twin& t : twins) {
        SCOPED_TRACE(static_cast<int>(t.code));
        const auto keys = Translate(mapper, {KeyEvent(SDL_KEYDOWN, t.key), KeyEvent(SDL_KEYUP, t.key)});
        const auto pad = Translate(mapper, {PadButton(SDL_CONTROLLERBUTTONDOWN, t.button),
                                            PadButton(SDL_CONTROLLERBUTTONUP, t.button)});
        ASSERT_EQ(keys.size(), 2u);
        ASSERT_EQ(pad.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(keys[i].key, t.code);
            // Comparing the pad with the keyboard event by event also checks the order, press and
            // then release.
            EXPECT_EQ(pad[i].key, keys[i].key);
            EXPECT_EQ(pad[i].type, keys[i].type);
        }
    }
    EXPECT_EQ(Translate(mapper, {KeyEvent(SDL_KEYDOWN, SDLK_SPACE)})[0].key, KeyCode::Jump);

    // The stick presses an arrow past half way, and lets go only below a third.
    const auto stick = Translate(mapper, {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 20000), PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 12000),
                                          PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 5000), PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -30000),
                                          PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 30000), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 30000)});
    // The old direction must be released before the opposite one is pressed. The last entry comes
    // from the other axis and presses Down while Right is still held.
    const std::pair<InputEventType, KeyCode> expected[] = {
        {InputEventType::KeyDown, KeyCode::Right}, {InputEventType::KeyUp, KeyCode::Right},
        {InputEventType::KeyDown, KeyCode::Left},  {InputEventType::KeyUp, KeyCode::Left},
        {InputEventType::KeyDown, KeyCode::Right}, {InputEventType::KeyDown, KeyCode::Down}};
    ASSERT_EQ(stick.size(), std::size(expected));
    for (std::size_t i = 0; i < stick.size(); ++i) {
        EXPECT_EQ(stick[i].type, expected[i].first) << i;
        EXPECT_EQ(stick[i].key, expected[i].second) << i;
    }
}

TEST_F(Controls, RebindingMovesTheKeyAndTheCaptureSwallowsThePress) {
    SdlInputMapper mapper;
    // A capture may have no callback; the key is bound all the same.
    KeyBindings::BeginCapture(KeyAction::Pause, nullptr);
    // The press that ends the capture yields no game event. Only the next press of Q arrives as
    // Pause, and P, now without an action, yields nothing.
    EXPECT_TRUE(Translate(mapper, {KeyEvent(SDL_KEYDOWN, SDLK_q)}).empty());
    EXPECT_EQ(KeyBindings::KeyOf(KeyAction::Pause), "Q");
    EXPECT_EQ(Translate(mapper, {KeyEvent(SDL_KEYDOWN, SDLK_q)})[0].key, KeyCode::Pause);
    EXPECT_TRUE(Translate(mapper, {KeyEvent(SDL_KEYDOWN, SDLK_p)}).empty());
    // A pad button leaves a capture without binding anything.
    KeyBindings::BeginCapture(KeyAction::Jump, nullptr);
    // Outside a capture this button arrives as Return, so the empty result shows that the press
    // was used up by ending the capture.
    EXPECT_TRUE(Translate(mapper, {PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)}).empty());
    EXPECT_FALSE(KeyBindings::capturing());
    EXPECT_EQ(KeyBindings::KeyOf(KeyAction::Jump), "Space");
}

TEST_F(Controls, FullscreenKeysAreSignalsNotGameKeys) {
    SdlInputMapper mapper;
    std::vector<InputEvent> out;
    EXPECT_EQ(mapper.Translate(KeyEvent(SDL_KEYDOWN, SDLK_F11), out), AppSignal::ToggleFullscreen);
    EXPECT_EQ(mapper.Translate(KeyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), out), AppSignal::ToggleFullscreen);
    // Letting go gives neither a second toggle nor a stray release of Return, which is why out is
    // still empty.
    EXPECT_EQ(mapper.Translate(KeyEvent(SDL_KEYUP, SDLK_RETURN, KMOD_LALT), out), AppSignal::None);
    EXPECT_TRUE(out.empty());
}

// ---- letterbox ----

TEST(Letterbox, ThePortraitGameSitsBetweenBarsAtAnySize) {
    struct Case {
        int w, h;
        Viewport want;
    };
    // The height may be from 16/9 to 21/9 of the width. At 1920x1080 the width is 1080 * 9 / 16 =
    // 607.5, rounded to 608, and x is (1920 - 608) / 2 = 656. At 540x1400 the height stops at 540
    // * 21 / 9 = 1260, which leaves bars of 70. At 1x1 rounding keeps the width from falling to 0.
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},          // the game's own shape
        {1920, 1080, {656, 0, 608, 1080}},     // a fullscreen monitor: bars at the sides
        {1000, 1000, {218, 0, 563, 1000}},
        {540, 1400, {0, 70, 540, 1260}},       // taller than the tallest phone: bars above and below
        {540, 1170, {0, 0, 540, 1170}},        // a tall phone's shape is kept whole
        {1, 1, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const Viewport v = LetterboxFor(c.w, c.h);
        EXPECT_EQ(v.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(v.height, c.want.height) << c.w << "x" << c.h;
    }
}

TEST(Letterbox, PointersLandOnTheGameAndPressesOnTheBarsAreIgnored) {
    SdlInputMapper mapper;
    mapper.SetSizes(960, 540, 1920, 1080);  // a high-DPI window twice its units
    // The viewport is in pixels while mouse events come in window units, so the mapper has to
    // scale by two before it compares them.
    mapper.SetViewport(LetterboxFor(1920, 1080));
    auto mouse = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    };
    // x = 100 is pixel 200, left of the viewport's edge at 656. The release is dropped along with
    // the press, so the game never sees one without the other.
    EXPECT_TRUE(Translate(mapper, {mouse(SDL_MOUSEBUTTONDOWN, 100, 270), mouse(SDL_MOUSEBUTTONUP, 100, 270)}).empty());
    // The window's centre is the game's centre; a drag off the side stays on the game's edge.
    const auto got = Translate(mapper, {mouse(SDL_MOUSEBUTTONDOWN, 480, 270), mouse(SDL_MOUSEBUTTONUP, 900, 0)});
    ASSERT_EQ(got.size(), 2u);
    // 480 units are pixel 960, and 960 - 656 = 304. The release at 900 is pixel 1800, or 1144 from
    // the viewport's left edge, and is held to its width of 608.
    EXPECT_NEAR(got[0].position.x, 304, 1.0f);
    EXPECT_NEAR(got[0].position.y, 540, 1.0f);
    EXPECT_NEAR(got[1].position.x, 608, 1.0f);
    // The pointer was at the top of the window, y = 0, and arrives as 1080: game positions count
    // upwards from the bottom.
    EXPECT_NEAR(got[1].position.y, 1080, 1.0f);
}

// ---- window placement ----

using WindowPlacement = ConfigFolder;

TEST_F(WindowPlacement, StoredPlacementComesBackAndBadFieldsKeepDefaults) {
    WindowState left;
    left.hasPosition = true;
    left.x = 300;
    left.y = 40;
    left.width = 600;
    left.height = 1000;
    left.fullscreen = true;
    SaveWindowState(left);
    // The argument supplies the defaults for whatever the file does not give.
    const WindowState back = LoadWindowState({});
    EXPECT_TRUE(back.hasPosition);
    EXPECT_EQ(back.x, 300);
    EXPECT_EQ(back.width, 600);
    EXPECT_EQ(back.height, 1000);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_EQ(NewWarnings(), 0);

    // Width has the wrong type, and with it the valid height of 900 is dropped too: the size is
    // taken as a pair or not at all. The position is still used, and a fullscreen of 1 is not
    // accepted as true. Two bad fields make a single warning.
    WriteFile("window", "{\"width\": \"wide\", \"height\": 900, \"x\": 5, \"y\": 6, \"fullscreen\": 1}");
    const WindowState odd = LoadWindowState({});
    EXPECT_EQ(odd.width, 540);
    EXPECT_EQ(odd.height, 960);
    EXPECT_EQ(odd.x, 5);
    EXPECT_FALSE(odd.fullscreen);
    EXPECT_EQ(NewWarnings(), 1);
    WriteFile("window", "\x01\x02 garbage");
    EXPECT_EQ(LoadWindowState({}).width, 540);
    EXPECT_EQ(NewWarnings(), 1);
}

TEST(WindowPlacementOnDisplays, AWindowOffEveryScreenComesBackOnThePrimaryOne) {
    // The second screen stands to the right of the first, so its x runs from 1920 to 3199 and it
    // is only 1024 high.
    const std::vector<SDL_Rect> displays = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* name;
        int x, y, w, h;
        bool moves;
        int wantX, wantY, wantH;
    };
    // A window that is brought back is centred on the primary screen: (1920 - 540) / 2 = 690 and
    // (1080 - 960) / 2 = 60. One at y = -500 still overlaps the screen but its title bar is out of
    // reach. The tall window stays on the second screen and shrinks in proportion, 600 * 1024 /
    // 1400 = 438.
    const Case cases[] = {
        {"on the primary", 100, 50, 540, 960, false, 100, 50, 960},
        {"on the second", 2000, 10, 540, 960, false, 2000, 10, 960},
        {"monitor unplugged", 4000, 100, 540, 960, true, 690, 60, 960},
        {"title bar above the top", 100, -500, 540, 960, true, 690, 60, 960},
        {"taller than its screen", 2000, 0, 600, 1400, true, 1920 + (1280 - 438) / 2, 0, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowState s;
        s.hasPosition = true;
        s.x = c.x;
        s.y = c.y;
        s.width = c.w;
        s.height = c.h;
        // The state is changed in place and the result says whether that happened, so this call
        // has to come before the checks on s.
        EXPECT_EQ(KeepOnDisplays(s, displays), c.moves);
        EXPECT_EQ(s.y, c.wantY);
        EXPECT_EQ(s.height, c.wantH);
        EXPECT_EQ(s.x, c.wantX);
        EXPECT_GE(s.x, 0);
    }
}

}  // namespace
}  // namespace hl
