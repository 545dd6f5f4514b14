// Outside input the game reads: input scripts, scene and template data, resource paths, trace text.
// Each refusal is one clear line; nothing throws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <stb_image_write.h>

#include "../support/temp_files.h"
#include "platform/engine.h"
#include "platform/engine/resources.h"
#include "platform/save_file.h"
#include "runtime/headless/script.h"

namespace fs = std::filesystem;
using namespace hl;
using testsupport::MakeTempDir;
using testsupport::WriteFile;

namespace {

// Every log line written while it lives.
class LogCapture {
public:
    // The members are initialised in declaration order, so the current default logger is saved in
    // previous_ before the body puts the capturing one in its place. Lines logged before this
    // point are not seen.
    LogCapture() : sink_(std::make_shared<Sink>()), previous_(spdlog::default_logger()) {
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink_));
    }
    // The tests here declare the capture before the Engine, so the engine is destroyed first and
    // what it logs while shutting down still lands in the sink.
    ~LogCapture() { spdlog::set_default_logger(previous_); }
    std::string Errors() const {
        // Each kept line ends with a newline, so an empty result means that nothing at warning
        // level or above was logged.
        std::string all;
        for (const auto& line : sink_->lines) all += line + "\n";
        return all;
    }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        std::vector<std::string> lines;
        void sink_it_(const spdlog::details::log_msg& msg) override {
            // Lines below warning level are dropped, which lets a test compare Errors() with ""
            // although the game logs ordinary information. The payload is a view into the logger's
            // buffer, so its bytes are copied by length before the call returns.
            if (msg.level >= spdlog::level::warn) lines.emplace_back(msg.payload.data(), msg.payload.size());
        }
        void flush_() override {}
    };
    // Shared with the spdlog logger, which holds the sink as well; this pointer is how Errors()
    // reaches the lines afterwards.
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<spdlog::logger> previous_;
};

// ---- scripts ----

struct ScriptCase {
    const char* text;
    const char* error;  // part of the one-line refusal
};

// One test run for each script that the parser must refuse. The expected text may be just a
// fragment, so a case pins the line number only where it spells it out.
class ScriptRefusal : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptRefusal, RefusesWithTheLineAndTheReason) {
    std::string error;
    // The parser reports through two channels, an empty optional and the error string, and both
    // are checked: a refusal without a reason fails on the next line.
    EXPECT_FALSE(ParseScript(GetParam().text, error).has_value()) << GetParam().text;
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
}

// The cases sit on the edges of number parsing. 1e400 is too large for a double, while +1e300 is a
// valid double that fails on the range check instead; -4e9 seconds is about 127 years, so the
// limit of 100 holds in both directions. "++5" shows that just one sign is taken, and "1e39x" that
// a number must use up its whole word. Cases with "\n" check that the reported line is the second
// one.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptRefusal,
    ::testing::Values(ScriptCase{"t=nan tap 1 2", "line 1: bad time"}, ScriptCase{"t=inf tap 1 2", "bad time"},
                      ScriptCase{"t=-inf quit", "bad time"}, ScriptCase{"t=1e400 quit", "bad time"},
                      ScriptCase{"t=-1 quit", "bad time"}, ScriptCase{"t=1x quit", "bad time"},
                      ScriptCase{"t=1 quit\nt=2 clock nan", "line 2: clock needs"},
                      ScriptCase{"t=1 clock inf", "clock needs"}, ScriptCase{"t=1 clock +1e300", "at most 100 years"},
                      ScriptCase{"t=1 clock -4e9", "at most 100 years"}, ScriptCase{"t=1 clock ++5", "clock needs"},
                      ScriptCase{"t=1 tap nan 5", "tap needs X and Y"}, ScriptCase{"t=1 move 5 inf", "move needs"},
                      ScriptCase{"t=1 tap 5 1e39x", "tap needs"},
                      ScriptCase{"t=1 quit\nt=2 click Main/\xff\xfe", "line 2: the script is not UTF-8 text"},
                      ScriptCase{"t=1 click \xc0\xaf", "not UTF-8"},        // overlong "/"
                      ScriptCase{"t=1 click \xed\xa0\x80", "not UTF-8"},    // a surrogate
                      ScriptCase{"t=1 click \xe2\x82", "not UTF-8"}));      // cut short

TEST(Scripts, AcceptsSignedFiniteNumbersAndUtf8Paths) {
    std::string error;
    // Both "|" and a newline separate actions, so these three lines give four actions. The plus
    // signs belong to the test: an explicit sign is valid for a time and for a clock step.
    auto actions = ParseScript("t=+0.5 clock +3600 | t=1 clock -86400\nt=2 tap 540 1100.5\nt=3 click Main/UI/Caf\xc3\xa9", error);
    ASSERT_TRUE(actions.has_value()) << error;
    // An assertion rather than an expectation, because the lines below index into the list.
    ASSERT_EQ(actions->size(), 4u);
    EXPECT_DOUBLE_EQ((*actions)[0].seconds, 3600);
    EXPECT_DOUBLE_EQ((*actions)[1].seconds, -86400);
    EXPECT_EQ((*actions)[3].path, "Main/UI/Caf\xc3\xa9");
}

TEST(Scripts, ClockMovesStopAtTheEndsOfTheCalendar) {
    // A fixed starting moment makes the test independent of the day it runs on. The clock is
    // static, so it is shared with the other tests in this program.
    Clock::Set(*DateTime::Parse("2026-12-22T09:00:00"));
    // 1e300 seconds is far more than the calendar holds, so the clock must stop at its last year
    // instead of overflowing. The second step then starts from year 9999 and must stop at year 1.
    Clock::Advance(1e300);
    EXPECT_EQ(Clock::Now().year(), 9999);
    Clock::Advance(-1e300);
    EXPECT_EQ(Clock::Now().year(), 1);
    // Gives the real time back to the tests that run after this one.
    Clock::UseSystemClock();
}

TEST(Trace, KeepsALogLineWhoseTextIsNotUtf8) {
    const fs::path dir = MakeTempDir("hoplark-trace");
    const fs::path file = dir / "trace.jsonl";
    ASSERT_TRUE(Trace::Open(file.string()));
    // A lone 0xE9 opens a three-byte sequence in UTF-8, but a full stop follows it, so the text is
    // invalid. The trace is expected to hold U+FFFD (the bytes EF BF BD) in its place, with the
    // text on both sides kept.
    LogWarning("Cannot read the save {}.", "caf\xe9.db");
    Trace::Write("after", {});
    // The trace is closed before the file is read back, so no line can still be waiting in a
    // buffer.
    Trace::Close();
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Cannot read the save caf\xef\xbf\xbd.db"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\"after\""), std::string::npos) << "the trace goes on after the line";
    fs::remove_all(dir);
}

// ---- scenes and templates ----

// A resource folder with the game's own folders, and Scenes/ from the given folder.
class SceneSandbox : public ::testing::Test {
protected:
    // Call this first in a test, before an Engine exists, since it decides where resources and
    // saves are found. Linked files share their contents with the source tree, so a test must not
    // write into them in place.
    void UseScenes(const fs::path& scenes) {
        root = MakeTempDir("hoplark-scenes");
        // Hard links: the game refuses symbolic links that lead out of its folder.
        const auto linkTree = [](const fs::path& from, const fs::path& to) {
            std::error_code ec;
            fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
            // Hard links fail across file systems, for instance when the temporary folder is on
            // another disk. The copy then starts over, and overwrite_existing lets it pass files
            // that the first attempt had already linked. This second call has no error code, so a
            // failure here throws and ends the test.
            if (ec) fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        };
        // The shipped Scenes folder is skipped, so the sandbox holds just the scenes passed in and
        // no shipped file can stand in for a missing fixture.
        for (const auto& entry : fs::directory_iterator(HOPLARK_RESOURCE_DIR))
            if (entry.path().filename() != "Scenes") linkTree(entry.path(), root / entry.path().filename());
        linkTree(scenes, root / "Scenes");
        // The save folder lies inside the root, so removing the root in TearDown clears both.
        data = root / "data";
        fs::create_directories(data);
        Resources::SetRoot(root.string());
        SaveFile::SetDataDirectory(data);
    }
    // The order matters: saves are closed before their files are deleted, and assets are unloaded
    // while the sandbox is still the root, before the next test gets the shipped folder back. The
    // error code keeps a failed removal from throwing.
    void TearDown() override {
        SaveFile::CloseAll();
        Resources::UnloadUnusedAssets();
        Resources::SetRoot(HOPLARK_RESOURCE_DIR);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root, data;
};

struct FuzzedScene {
    const char* fixture;  // tests/fixtures/fuzz/scenes/<fixture>.json, an input that once aborted the game
    const char* field;    // what the error line names
};

// SceneSandbox already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class FuzzedScenes : public SceneSandbox, public ::testing::WithParamInterface<FuzzedScene> {};

TEST_P(FuzzedScenes, LoadWithoutThrowingAndNameTheFileAndField) {
    UseScenes(HOPLARK_TEST_FIXTURES "/fuzz/scenes");
    LogCapture log;
    // Starts as true so that a throw inside LoadAdditive, which leaves it unassigned, also fails
    // the check on it below.
    bool loaded = true;
    {
        Engine engine;
        EXPECT_NO_THROW(loaded = Scene::LoadAdditive(GetParam().fixture));
        // A few frames follow the failed load, because whatever the scene left behind is updated
        // and drawn here and could still throw.
        EXPECT_NO_THROW(for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60.0));
        engine.Quit();
    }
    EXPECT_FALSE(loaded) << "a damaged scene does not count as loaded";
    // Read after the inner block has ended, so the text includes lines from Quit and from the
    // engine's destruction.
    const std::string errors = log.Errors();
    EXPECT_NE(errors.find(std::string("Scenes/") + GetParam().fixture + ".json"), std::string::npos) << errors;
    EXPECT_NE(errors.find(GetParam().field), std::string::npos) << errors;
}

// The fixture name doubles as the test's name through the function at the end, so it may hold just
// letters, digits and underscores and must be unique. Expected texts name the component by index
// while its type is unreadable, and by its type once that is known.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FuzzedScenes,
    ::testing::Values(FuzzedScene{"name_number", "\"name\" wants a string"},
                      FuzzedScene{"name_object_at_root", "\"name\" wants a string"},
                      FuzzedScene{"name_object_nested", "GameObject/GameObject: \"name\" wants a string"},
                      FuzzedScene{"component_type_list", "components[0]: \"type\" wants"},
                      FuzzedScene{"component_type_negative", "components[0]: \"type\" wants"},
                      FuzzedScene{"component_type_beyond_64_bits", "components[0]: \"type\" wants"},
                      FuzzedScene{"component_type_object", "components[0]: \"type\" wants"},
                      FuzzedScene{"component_null", "components[0] must be an object"},
                      FuzzedScene{"camera_clear_colour_list_channel", "Camera: \"clearColor\" wants a colour"},
                      FuzzedScene{"image_colour_list_channel", "Image: \"color\" wants a colour"},
                      FuzzedScene{"text_colour_list_channel", "Text: \"color\" wants a colour"},
                      FuzzedScene{"play_mode_button_colour_string_channel", "\"selectedBgColor\" wants a colour"},
                      FuzzedScene{"trail_end_colour_string_channel", "TrailRenderer: \"endColor\" wants a colour"},
                      FuzzedScene{"light_ambient_list_channel", "Light: \"ambient\" wants a colour"}),
    [](const auto& info) { return std::string(info.param.fixture); });

TEST_F(SceneSandbox, ShippedScenesLoadCleanly) {
    // The shipped scenes go through the same linking as the fixtures, which also shows that the
    // sandbox itself causes no warnings.
    UseScenes(fs::path(HOPLARK_RESOURCE_DIR) / "Scenes");
    LogCapture log;
    Engine engine;
    EXPECT_TRUE(Scene::LoadAdditive("Splash"));
    EXPECT_TRUE(Scene::LoadAdditive("Main"));
    EXPECT_EQ(log.Errors(), "");
    engine.Quit();
}

struct PrefabPath {
    const char* path;  // what a template's "prefab" holds; {root} and {outside} are filled in
    // Whether the child is created. The outer template is expected to load in both cases.
    bool loads;
};

class PrefabPaths : public ::testing::TestWithParam<PrefabPath> {};

// The root sits inside a folder that also holds Escape.json, so a path that leaves the root would find it.
TEST_P(PrefabPaths, StayInsideTheResourceFolder) {
    const fs::path outside = MakeTempDir("hoplark-prefab-paths");
    const fs::path root = outside / "resources";
    const std::string escape = R"({"name": "Escaped"})";
    WriteFile(outside / "Escape.json", escape);
    WriteFile(root / "Prefabs" / "Inner.json", R"({"name": "Inner"})");
    WriteFile(root / "Prefabs" / "Sub" / "Deep.json", R"({"name": "Deep"})");
    std::string path = GetParam().path;
    // Replaces the first occurrence of each marker. Since the temporary folder's path is absolute,
    // "/{outside}/Escape" becomes a path with two leading slashes, a second spelling of an
    // absolute path.
    for (auto [key, value] : {std::pair{"{outside}", outside.string()}, std::pair{"{root}", root.string()}})
        if (auto at = path.find(key); at != std::string::npos) path.replace(at, std::string(key).size(), value);
    // The path is pasted into the JSON without escaping, so a case must not contain quotes or
    // backslashes.
    WriteFile(root / "Prefabs" / "Outer.json", R"({"name": "Outer", "children": [{"prefab": ")" + path + R"("}]})");
    Resources::SetRoot(root.string());
    LogCapture log;
    {
        Engine engine;
        GameObject* outer = GameObject::Instantiate("Prefabs/Outer");
        ASSERT_NE(outer, nullptr);
        // A refused child does not take its parent down: Outer still exists and has no children.
        EXPECT_EQ(outer->transform().childCount(), GetParam().loads ? 1 : 0) << path;
        EXPECT_EQ(outer->transform().Find("Escaped"), nullptr);
        if (!GetParam().loads) {
            // Two lines are expected, one from the path check and one from the template loader
            // that names the file, the object and the field.
            EXPECT_NE(log.Errors().find("leaves the resource folder; refused"), std::string::npos) << log.Errors();
            EXPECT_NE(log.Errors().find("Prefabs/Outer.json: Outer: \"prefab\": missing template"), std::string::npos)
                << log.Errors();
        }
        // The same escape is tried directly, without a template around it. It comes after the log
        // checks, so a line it logs cannot satisfy them.
        EXPECT_EQ(Resources::Load<TextAsset>("../Escape"), nullptr);
        EXPECT_EQ(Resources::FilePath("../Escape", ".json"), "");
    }
    Resources::UnloadUnusedAssets();
    Resources::SetRoot(HOPLARK_RESOURCE_DIR);
    fs::remove_all(outside);
}

// "Prefabs/../../Escape" climbs from Prefabs to the root and then out of it.
// "Prefabs/Sub/../Inner" and "{root}/Prefabs/Inner" would end up inside, yet they are refused too:
// the rule is about how the path is written, and ".." or an absolute path is enough. A doubled
// slash in the middle is accepted.
INSTANTIATE_TEST_SUITE_P(Templates, PrefabPaths,
                         ::testing::Values(PrefabPath{"Prefabs/Inner", true}, PrefabPath{"Prefabs/Sub/Deep", true},
                                           PrefabPath{"../Escape", false}, PrefabPath{"Prefabs/../../Escape", false},
                                           PrefabPath{"./../Escape", false}, PrefabPath{"{outside}/Escape", false},
                                           PrefabPath{"/{outside}/Escape", false},
                                           PrefabPath{"Prefabs/Sub/../Inner", false}, PrefabPath{"Prefabs/Sub/..", false},
                                           PrefabPath{"Prefabs//Sub/Deep", true},
                                           PrefabPath{"{root}/Prefabs/Inner", false}));

// A link inside the root is followed only while it ends up inside the root.
TEST(ResourceLinks, ThatLeaveTheFolderAreRefused) {
    const fs::path outside = MakeTempDir("hoplark-resource-links");
    const fs::path root = outside / "resources";
    WriteFile(outside / "Escape.json", R"({"name": "Escaped"})");
    WriteFile(outside / "Away" / "Far.json", R"({"name": "Far"})");
    WriteFile(root / "Prefabs" / "Inner.json", R"({"name": "Inner"})");
    fs::create_symlink(outside / "Escape.json", root / "Prefabs" / "Escape.json");
    fs::create_directory_symlink(outside / "Away", root / "Prefabs" / "Away");
    // A relative target is resolved from the folder that holds the link, so Alias.json leads to
    // its neighbour Inner.json and stays inside.
    fs::create_symlink("Inner.json", root / "Prefabs" / "Alias.json");
    // Up leads to the parent of the root, so one path through it can end outside ("Up/Escape") and
    // another can come back in ("Up/resources/Prefabs/Inner").
    fs::create_directory_symlink(outside, root / "Up");
    Resources::SetRoot(root.string());
    {
        LogCapture log;
        Engine engine;
        for (const char* leaving : {"Prefabs/Escape", "Prefabs/Away/Far", "Up/Escape"}) {
            EXPECT_EQ(GameObject::Instantiate(leaving), nullptr) << leaving;
            EXPECT_EQ(Resources::Load<TextAsset>(leaving), nullptr) << leaving;
        }
        EXPECT_EQ(Resources::FilePath("Prefabs/Escape", ".json"), "");
        EXPECT_NE(log.Errors().find("outside the resource folder; refused"), std::string::npos) << log.Errors();
        // Listing a folder must apply the same rule as loading one file: Far.json exists behind
        // the link but is not returned.
        EXPECT_EQ(Resources::LoadAll<TextAsset>("Prefabs/Away").size(), 0u);
        GameObject* alias = GameObject::Instantiate("Prefabs/Alias");
        ASSERT_NE(alias, nullptr) << "a link that stays inside is followed";
        EXPECT_EQ(alias->name(), "Inner");
        EXPECT_NE(GameObject::Instantiate("Up/resources/Prefabs/Inner"), nullptr) << "out and back in is inside";
        // The result is the path of the link itself, not of the file it leads to.
        EXPECT_EQ(Resources::FilePath("Prefabs/Alias", ".json"), (root / "Prefabs" / "Alias.json").string());
    }
    Resources::UnloadUnusedAssets();
    Resources::SetRoot(HOPLARK_RESOURCE_DIR);
    // remove_all deletes links without following them, so Up, which points back at this folder,
    // does not send it round in circles.
    fs::remove_all(outside);
}

// ---- pictures ----

struct DamagedPicture {
    // Names both the picture file and the test, so it must be valid and unique as a test name.
    const char* name;
    std::size_t cut;      // the file ends here (0: whole)
    std::size_t offset;   // one byte of the IHDR chunk changed (0: none)
    unsigned char value;
};

class DamagedPictures : public ::testing::TestWithParam<DamagedPicture> {};

// Sizes come from the header alone; a header stb_image would refuse is refused, with its reason.
TEST_P(DamagedPictures, AreRefusedWithALineNamingTheFile) {
    const fs::path root = MakeTempDir("hoplark-pictures");
    // Three by two pixels of four bytes each, 24 bytes in all; the 3 * 4 in the next call is the
    // length of one row.
    const std::vector<unsigned char> rgba(3 * 2 * 4, 200);
    ASSERT_TRUE(stbi_write_png((root / "good.png").c_str(), 3, 2, 4, rgba.data(), 3 * 4));
    std::ifstream in(root / "good.png", std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (GetParam().cut) bytes.resize(GetParam().cut);
    // Offset 0 means no change, so the first byte cannot be altered by a case; the broken
    // signature changes byte 1 instead. The offset must lie within what the cut has left.
    if (GetParam().offset) bytes[GetParam().offset] = static_cast<char>(GetParam().value);
    WriteFile(root / "Pictures" / (std::string(GetParam().name) + ".png"), bytes);
    Resources::SetRoot(root.string());
    LogCapture log;
    EXPECT_EQ(Resources::Load<Texture2D>(std::string("Pictures/") + GetParam().name), nullptr);
    EXPECT_NE(log.Errors().find("Cannot read the image " + (root / "Pictures" / GetParam().name).string() + ".png"),
              std::string::npos)
        << log.Errors();
    Resources::SetRoot(HOPLARK_RESOURCE_DIR);
    fs::remove_all(root);
}

// A PNG starts with 8 signature bytes, then 8 bytes of chunk length and type, so the IHDR fields
// begin at 16. The width fills bytes 16 to 19, and writing 0 over the 3 in byte 19 makes it zero.
// Bit depth is byte 24, colour type 25 and filter method 27. A cut at 20 ends the file right after
// the width. Colour type 3 needs a palette, which this file does not have.
INSTANTIATE_TEST_SUITE_P(Headers, DamagedPictures,
                         ::testing::Values(DamagedPicture{"truncated_in_the_header", 20, 0, 0},
                                           DamagedPicture{"zero_width", 0, 19, 0},
                                           DamagedPicture{"three_bit_depth", 0, 24, 3},
                                           DamagedPicture{"unknown_filter_method", 0, 27, 1},
                                           DamagedPicture{"palette_without_palette", 0, 25, 3},
                                           DamagedPicture{"signature_broken", 0, 1, 'Q'}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostilePictures, AnythingStbImageReadsStillLoadsWithItsSize) {
    const fs::path root = MakeTempDir("hoplark-pictures");
    fs::create_directories(root / "Pictures");
    const std::vector<unsigned char> rgba(5 * 4 * 4, 90);
    ASSERT_TRUE(stbi_write_png((root / "Pictures/Plain.png").c_str(), 5, 4, 4, rgba.data(), 5 * 4));
    // The bytes are a BMP under a .png name, so the picture must be recognised by its contents and
    // not by its extension.
    ASSERT_TRUE(stbi_write_bmp((root / "Pictures/Bitmap.png").c_str(), 5, 4, 4, rgba.data()));  // misnamed
    Resources::SetRoot(root.string());
    for (const char* name : {"Pictures/Plain", "Pictures/Bitmap"}) {
        auto texture = Resources::Load<Texture2D>(name);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->width, 5);
        EXPECT_EQ(texture->height, 4);
    }
    // Each texture pointer went out of scope with its turn of the loop, so the test holds neither
    // of them when unused assets are unloaded.
    Resources::UnloadUnusedAssets();
    Resources::SetRoot(HOPLARK_RESOURCE_DIR);
    fs::remove_all(root);
}

}  // namespace
