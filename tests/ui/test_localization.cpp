// Languages, the term fallback chain, localised texts and culture formats.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/platform_state.h"
#include "platform/localization.h"
#include "platform/save_file.h"

namespace {

using namespace hl;
namespace fs = std::filesystem;

// Gives each test its own small term file, an empty data folder and German as the system language.
// Localization, Resources and Platform() are shared by the process, so everything SetUp() changes
// there has to be undone in TearDown().
class UiLocalization : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hl_loc_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "res/Localization");
        // "UI/Only English" has no German text on purpose, for the fallback test, and only English
        // names a font.
        std::ofstream(dir / "res/Localization/Terms.json") << R"({
          "languages": [{"name": "English", "code": "en", "font": "Fonts/Default"},
                        {"name": "German", "code": "de"}, {"name": "Korean", "code": "ko"}],
          "terms": {"UI/Play": {"English": "Play", "German": "Spielen"},
                    "UI/Only English": {"English": "Only"}}})";
        oldRoot = Resources::root();
        SaveFile::SetDataDirectory(dir / "data");
        // Persistence has to be on here, since the tests check that a chosen language survives a
        // Reset().
        Localization::SetPersistence(true);
        Localization::Reset();
        Platform().systemLanguage = "German";
        Resources::SetRoot((dir / "res").string());
        // Drops any cached term file, so Load() reads the one just written.
        Resources::UnloadUnusedAssets();
        Localization::Load();
    }
    void TearDown() override {
        // The root goes back before the reload, so the terms loaded for later tests are the usual
        // ones. Save files are closed before their folder is deleted.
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
    // Built before SetUp() and destroyed after TearDown(), so objects can be created and frames
    // run anywhere in a test.
    Engine engine;
};

TEST_F(UiLocalization, FirstLaunchTakesTheSystemLanguageAndKeepsTheChoice) {
    EXPECT_EQ(Localization::currentLanguage(), "German");
    EXPECT_TRUE(Localization::SetCurrentLanguage("Korean"));
    // An unknown name is refused and changes nothing: Korean is still the language after the
    // Reset() below.
    EXPECT_FALSE(Localization::SetCurrentLanguage("Klingon"));
    Localization::Reset();  // a new launch
    EXPECT_EQ(Localization::currentLanguage(), "Korean");

    // Without this the stored Korean would win and the system language would not be asked.
    Preferences::DeleteAll();
    Localization::Reset();
    Platform().systemLanguage = "Finnish";  // not offered: English
    EXPECT_EQ(Localization::currentLanguage(), "English");
}

TEST_F(UiLocalization, TheLocaleNamesTheFirstLanguageAndAStoredChoiceIsNeverChanged) {
    const char* const variables[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    // An optional keeps "not set" apart from "set but empty", so the restore can unset what was
    // missing before.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* v : variables) {
        const char* value = std::getenv(v);
        saved.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // nullptr stands for an unset variable and "" for an empty one. LC_ALL beats LANG, but an
    // empty LC_ALL is passed over for LC_MESSAGES. LANGUAGE counts only when the locale is a
    // neutral one such as C.UTF-8; its list is then read from the left, so "fi:ko_KR:de" skips the
    // Finnish that is not offered and gives Korean.
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "ko_KR.UTF-8", nullptr, "Korean"},
        {nullptr, nullptr, "de_AT@euro", nullptr, "German"},
        {"de_DE.UTF-8", nullptr, "ko_KR.UTF-8", nullptr, "German"},
        {"", "ko_KR.UTF-8", "de_DE.UTF-8", nullptr, "Korean"},
        {nullptr, nullptr, "fi_FI.UTF-8", "de", "English"},  // the locale decides: not offered
        {nullptr, nullptr, "C.UTF-8", "fi:ko_KR:de", "Korean"},
        {nullptr, nullptr, "zh_TW.UTF-8", nullptr, "English"},  // only the simplified script is offered
        {nullptr, nullptr, "zh_CN.UTF-8", nullptr, "Chinese"},
        {nullptr, nullptr, "zh", nullptr, "Chinese"},
        {nullptr, nullptr, "POSIX", nullptr, "English"},
        {nullptr, nullptr, nullptr, nullptr, "English"},
    };
    // Replaces the fixture's file to add Chinese, which the zh rows need; the cache must be
    // dropped again before loading.
    std::ofstream(dir / "res/Localization/Terms.json") << R"({
      "languages": [{"name": "English", "code": "en"}, {"name": "German", "code": "de"},
                    {"name": "Korean", "code": "ko"}, {"name": "Chinese", "code": "zh-CN"}], "terms": {}})";
    Resources::UnloadUnusedAssets();
    Localization::Load();
    for (const auto& c : cases) {
        // Same order as variables[], since the loop below pairs the two arrays by index.
        const char* values[] = {c.lcAll, c.lcMessages, c.lang, c.language};
        for (std::size_t i = 0; i < 4; ++i) {
            if (values[i]) setenv(variables[i], values[i], 1);
            else unsetenv(variables[i]);
        }
        EXPECT_EQ(Localization::LanguageOfLocale(), c.expected) << (c.lang ? c.lang : "(no LANG)");
    }
    // The environment belongs to the whole process, so it is put back before the remaining checks.
    for (const auto& [name, value] : saved) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    // A stored name this build does not offer: the system language is shown, the stored name kept.
    Preferences::SetString("CurrentLanguage", "Klingon");
    Localization::Reset();
    EXPECT_EQ(Localization::currentLanguage(), "German");
    // Showing German must not write it back over the stored name.
    EXPECT_EQ(Preferences::GetString("CurrentLanguage", ""), "Klingon");
}

TEST_F(UiLocalization, TermsFallBackToEnglishThenToTheTerm) {
    EXPECT_EQ(Localization::GetTerm("UI/Play"), "Spielen");
    EXPECT_EQ(Localization::GetTerm("UI/Only English"), "Only");
    EXPECT_EQ(Localization::GetTerm("UI/Nowhere"), "UI/Nowhere");
    // Asked a second time because a miss has to give the same answer when it is repeated.
    EXPECT_EQ(Localization::GetTerm("UI/Nowhere"), "UI/Nowhere");
}

TEST_F(UiLocalization, LocalisedTextsFollowLanguageChanges) {
    GameObject* go = GameObject::Create("Label");
    auto* text = go->AddComponent<Text>();
    auto* loc = go->AddComponent<LocalizedText>();
    loc->SetTerm("UI/Play");
    // The text is filled in by SetTerm() itself and changed by the language switch itself; no
    // frame runs in between.
    EXPECT_EQ(text->text, "Spielen");
    Localization::SetCurrentLanguage("English");
    EXPECT_EQ(text->text, "Play");
    EXPECT_NE(text->font, nullptr);
    GameObject::Destroy(go);
    // The frame lets the destruction take effect before the language changes again. Nothing is
    // checked after that change: the test passes if the change gets by without the label.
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
    // The fixture's term file holds no number or date formats, so these must come from the
    // language chosen. The year is passed in but does not appear in the month and day text.
    const Case cases[] = {
        {"English", "1,234,567", "1.7", "December 22"},
        {"German", "1.234.567", "1,7", "22. Dezember"},
        {"Korean", "1,234,567", "1.7", "12월 22일"},
    };
    for (const Case& c : cases) {
        Localization::SetCurrentLanguage(c.language);
        EXPECT_EQ(Localization::FormatGrouped(1234567), c.grouped) << c.language;
        // 0.9 / 0.525 is about 1.714, which rounds to 1.7; only the decimal sign differs between
        // the languages.
        EXPECT_EQ(Localization::FormatOneDecimal(0.9f / 0.525f), c.decimal) << c.language;
        EXPECT_EQ(Localization::FormatMonthDay(2026, 12, 22), c.monthDay) << c.language;
    }
    Localization::SetCurrentLanguage("English");
    // Whole values lose their decimal part, so 1.0 gives "1" and not "1.0".
    EXPECT_EQ(Localization::FormatOneDecimal(1.0), "1");
    EXPECT_EQ(Localization::FormatOneDecimal(8.0), "8");
    EXPECT_EQ(Localization::FormatGrouped(999), "999");
}

}  // namespace
