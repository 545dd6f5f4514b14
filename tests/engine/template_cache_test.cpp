// The pre-parsed templates: they read back as their JSON, and the loader uses one only while it matches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/temp_files.h"
#include "engine/core/template_cache.h"
#include "platform/engine/resources.h"

namespace fs = std::filesystem;
using namespace hl;
using testsupport::MakeTempDir;
using testsupport::ReadAll;
using testsupport::WriteFile;
namespace tc = hl::template_cache;

namespace {

// Equal as values and in every number's kind, which nlohmann's == does not tell apart (1 == 1u == 1.0).
bool SameTree(const nlohmann::json& a, const nlohmann::json& b) {
    // Parsed JSON stores 1 as unsigned, -1 as signed and 1.0 as floating point. Comparing the
    // types first catches a number that came back with the right value in the wrong kind.
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        // Objects keep their keys sorted, so walking both at once pairs equal keys. The size check
        // above keeps ib from running past its end.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !SameTree(*ia, *ib)) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!SameTree(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

}  // namespace

TEST(TemplateCache, ReadsBackAsItsJsonWithEveryKindOfValue) {
    // The numbers include the largest unsigned and the smallest signed 64-bit integers, which
    // would not survive a detour through a double. The strings cover an empty key and value,
    // escapes and a character outside the basic plane.
    const char* cases[] = {
        "{}",
        "[]",
        "null",
        R"({"a": [1, -1, 0, 18446744073709551615, -9223372036854775808, 1.0, -0.0, 1e-300, 3.5]})",
        R"({"name": "Home Panel", "long": "a string well past the short-string buffer of std::string",
            "escaped": "tab\there \"q\" \u00e9\u4e2d\ud83d\ude00", "empty": "", "flags": [true, false, null],
            "deep": {"b": {"c": {"d": [[[]], {}]}}}, "": 0})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const nlohmann::json tree = nlohmann::json::parse(text);
        nlohmann::json back;
        // The source text goes in on both sides: Encode ties the tree to it and Decode checks that
        // tie before returning Ok.
        ASSERT_EQ(tc::Decode(tc::Encode(tree, text), text, back), tc::Status::Ok);
        EXPECT_TRUE(SameTree(tree, back));
    }
}

TEST(TemplateCache, EveryShippedTemplateReadsBackAsItsJson) {
    // Counts the templates so that an empty or misplaced folder cannot pass by checking nothing.
    int seen = 0;
    for (const char* folder : {"Prefabs", "Scenes"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(HOPLARK_RESOURCE_DIR) / folder)) {
            if (entry.path().extension() != ".json") continue;
            SCOPED_TRACE(entry.path().string());
            const std::string text = ReadAll(entry.path());
            const nlohmann::json tree = nlohmann::json::parse(text);
            nlohmann::json back;
            ASSERT_EQ(tc::Decode(tc::Encode(tree, text), text, back), tc::Status::Ok);
            EXPECT_TRUE(SameTree(tree, back));
            ++seen;
        }
    }
    EXPECT_GT(seen, 5);
}

TEST(TemplateCache, RefusesAnotherSourceAndEveryCutOrFlippedByte) {
    const std::string text = R"({"name": "Panel", "children": [{"name": "Bg", "position": [0, -12.5, 3]}]})";
    const std::string encoded = tc::Encode(nlohmann::json::parse(text), text);
    // A marker value. Decode may write its result just when it succeeds, and the last line checks
    // that none of the refusals below touched it.
    nlohmann::json out = "untouched";
    // The same length with one character changed, and one character more.
    std::string edited = text;
    // Index 10 is the P of "Panel", so the length stays the same and the size alone cannot reveal
    // the edit; the hash has to.
    edited[10] = 'Q';
    EXPECT_EQ(tc::Decode(encoded, edited, out), tc::Status::Stale);
    EXPECT_EQ(tc::Decode(encoded, text + " ", out), tc::Status::Stale);
    // Covers each shorter length, from the empty string to one byte short of the whole.
    for (std::size_t n = 0; n < encoded.size(); ++n)
        EXPECT_EQ(tc::Decode(encoded.substr(0, n), text, out), tc::Status::Damaged) << "cut at " << n;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (i >= 8 && i < 24) continue;  // the source's size and hash: a change there reads as another source
        std::string flipped = encoded;
        // Flipping one bit guarantees that the byte differs from the original, whatever its value
        // was.
        flipped[i] = static_cast<char>(flipped[i] ^ 0x20);
        EXPECT_EQ(tc::Decode(flipped, text, out), tc::Status::Damaged) << "byte " << i;
    }
    EXPECT_EQ(out, "untouched");
}

// Gives each test a resource root and a separate pre-parsed root, both empty. Write fills the two
// sides and LoadedName goes through the real loader, so the name that comes back shows which side
// was used.
class PreparsedTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeTempDir("hoplark-templates-root");
        preparsed = MakeTempDir("hoplark-templates-pre");
        Resources::SetRoot(root.string());
        Resources::SetPreparsedRoot(preparsed.string());
    }
    void TearDown() override {
        // Assets are unloaded before the roots change back, while the folders they came from are
        // still the current ones.
        Resources::UnloadUnusedAssets();
        Resources::SetPreparsedRoot("");
        Resources::SetRoot(HOPLARK_RESOURCE_DIR);
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::remove_all(preparsed, ec);
    }
    // The template's JSON, and a pre-parsed file made from that JSON but holding `cachedTree`, so a
    // load tells which of the two it read.
    void Write(const std::string& name, const std::string& json, const nlohmann::json& cachedTree) {
        WriteFile(root / "Prefabs" / (name + ".json"), json);
        // The suffix is added after ".json" rather than replacing it. Encoding with json as the
        // source makes the file count as matching, although the tree inside differs.
        WriteFile(preparsed / "Prefabs" / (name + ".json.hlt"), tc::Encode(cachedTree, json));
    }
    std::string LoadedName(const std::string& name) {
        auto prefab = Resources::Load<Prefab>("Prefabs/" + name);
        // A template that failed to load and one without a name both give "(none)", so a failed
        // load shows up as a plain mismatch.
        return prefab && prefab->root.contains("name") ? prefab->root["name"].get<std::string>() : "(none)";
    }
    fs::path root, preparsed;
};

// Each case uses its own template name, so an asset already loaded for one case cannot answer for
// another.
TEST_F(PreparsedTemplates, ReadOnlyWhileTheyMatchTheirJson) {
    const std::string json = R"({"name": "from json"})";
    Write("Fresh", json, {{"name", "pre-parsed"}});
    EXPECT_EQ(LoadedName("Fresh"), "pre-parsed");

    Write("Edited", json, {{"name", "pre-parsed"}});
    // Changes the JSON after the pair was written, so the pre-parsed file still describes the old
    // text and must be passed over.
    WriteFile(root / "Prefabs" / "Edited.json", R"({"name": "edited json"})");
    EXPECT_EQ(LoadedName("Edited"), "edited json");

    Write("Damaged", json, {{"name", "pre-parsed"}});
    std::string cached = ReadAll(preparsed / "Prefabs" / "Damaged.json.hlt");
    // One bit of the last byte changes and the length stays the same, so the file has to be found
    // damaged by its contents. The loader then falls back to the JSON.
    cached.back() = static_cast<char>(cached.back() ^ 1);
    WriteFile(preparsed / "Prefabs" / "Damaged.json.hlt", cached);
    EXPECT_EQ(LoadedName("Damaged"), "from json");

    // No pre-parsed file at all is an ordinary case, and the JSON is read directly.
    WriteFile(root / "Prefabs" / "Alone.json", json);
    EXPECT_EQ(LoadedName("Alone"), "from json");
}
