// Languages, the term fallback chain, localised texts and culture formats.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/platform_state.h"
#include "platform/localization.h"
#include "platform/save_file.h"

namespace {

using namespace hl;
namespace fs = std::filesystem;

// Each test gets its own resource root with a small term table and its own save directory. The
// process id in the path keeps parallel test processes apart.
class UiLocalization : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hl_loc_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "res/Localization");
        // The table is uneven on purpose: one term has no German text, no term has a Korean one,
        // and German and Korean name no font. The temporary stream closes at the end of this
        // statement, so the file is complete before Load reads it.
        std::ofstream(dir / "res/Localization/Terms.json") << R"({
          "languages": [{"name": "English", "code": "en", "font": "Fonts/Default"},
                        {"name": "German", "code": "de"}, {"name": "Korean", "code": "ko"}],
          "terms": {"UI/Play": {"English": "Play", "German": "Spielen"},
                    "UI/Only English": {"English": "Only"}}})";
        // Remembered before SetRoot replaces it, because the root is shared by the whole process
        // and TearDown has to put it back.
        oldRoot = Resources::root();
        SaveFile::SetDataDirectory(dir / "data");
        Localization::SetPersistence(true);
        // Reset comes before the system language is set and the terms are loaded, so no language
        // picked by an earlier test survives.
        Localization::Reset();
        Platform().systemLanguage = "German";
        Resources::SetRoot((dir / "res").string());
        Resources::UnloadUnusedAssets();
        Localization::Load();
    }
    void TearDown() override {
        Resources::SetRoot(oldRoot);
        Resources::UnloadUnusedAssets();
        Platform().systemLanguage = "English";
        Localization::Reset();
        Localization::Load();
        Localization::SetPersistence(false);
        SaveFile::CloseAll();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string oldRoot;
    Engine engine;
};

TEST_F(UiLocalization, FirstLaunchTakesTheSystemLanguageAndKeepsTheChoice) {
    EXPECT_EQ(Localization::currentLanguage(), "German");
    EXPECT_TRUE(Localization::SetCurrentLanguage("Korean"));
    EXPECT_FALSE(Localization::SetCurrentLanguage("Klingon"));
    // Reset forgets the language in memory only. Korean returns from the saved preference,
    // although the system language is still German.
    Localization::Reset();  // a new launch
    EXPECT_EQ(Localization::currentLanguage(), "Korean");

    Preferences::DeleteAll();
    // The language is picked when it is first asked for after a Reset, so the system language can
    // still be changed on the next line.
    Localization::Reset();
    Platform().systemLanguage = "Finnish";  // not offered: English
    EXPECT_EQ(Localization::currentLanguage(), "English");
}

TEST_F(UiLocalization, TermsFallBackToEnglishThenToTheTerm) {
    EXPECT_EQ(Localization::GetTerm("UI/Play"), "Spielen");
    EXPECT_EQ(Localization::GetTerm("UI/Only English"), "Only");
    EXPECT_EQ(Localization::GetTerm("UI/Nowhere"), "UI/Nowhere");
    // The repeated lookup of a missing term must give the same answer as the first.
    EXPECT_EQ(Localization::GetTerm("UI/Nowhere"), "UI/Nowhere");
}

TEST_F(UiLocalization, LocalisedTextsFollowLanguageChanges) {
    GameObject* go = GameObject::Create("Label");
    auto* text = go->AddComponent<Text>();
    auto* loc = go->AddComponent<LocalizedText>();
    loc->SetTerm("UI/Play");
    EXPECT_EQ(text->text, "Spielen");
    Localization::SetCurrentLanguage("English");
    EXPECT_EQ(text->text, "Play");
    EXPECT_NE(text->font, nullptr);
    GameObject::Destroy(go);
    // This frame lets the destruction finish before the language changes again.
    engine.Frame(1.0 / 60);
    Localization::SetCurrentLanguage("German");  // the destroyed text is no longer called
}

TEST_F(UiLocalization, NumbersAndDatesFollowTheCulture) {
    struct Case {
        const char* language;
        const char* grouped;
        const char* decimal;
        const char* monthDay;
    };
    const Case cases[] = {
        {"English", "1,234,567", "1.7", "December 22"},
        {"German", "1.234.567", "1,7", "22. Dezember"},
        {"Korean", "1,234,567", "1.7", "12월 22일"},
    };
    for (const Case& c : cases) {
        Localization::SetCurrentLanguage(c.language);
        EXPECT_EQ(Localization::FormatGrouped(1234567), c.grouped) << c.language;
        // The quotient is about 1.714, so it rounds to 1.7, or to 1,7 with the German decimal
        // comma.
        EXPECT_EQ(Localization::FormatOneDecimal(0.9f / 0.525f), c.decimal) << c.language;
        EXPECT_EQ(Localization::FormatMonthDay(2026, 12, 22), c.monthDay) << c.language;
    }
    Localization::SetCurrentLanguage("English");
    // A whole number drops its decimal part, and below a thousand no separator appears.
    EXPECT_EQ(Localization::FormatOneDecimal(1.0), "1");
    EXPECT_EQ(Localization::FormatOneDecimal(8.0), "8");
    EXPECT_EQ(Localization::FormatGrouped(999), "999");
}

}  // namespace
