#pragma once
// Languages, terms and culture-aware number and date texts.
//
// Terms come from "Localization/Terms" ({"languages": [{"name", "code", "font", "nativeName"}],
// "terms": {"<term>": {"<language name>": "<text>"}}}). The current language is stored in the
// preferences; on the first launch it is the system's language when the game has it, else English.
// A term missing in the current language falls back to English, then to the term itself (logged once).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/engine/ui.h"

namespace hl {

struct LanguageInfo {
    std::string name;        // English name, the key of the term texts ("Korean")
    std::string code;        // BCP 47 code for formats ("ko")
    std::string fontPath;    // "Fonts/<stem>"; empty: the default font
    std::string nativeName;  // as the language calls itself
};

class Localization {
public:
    // Loads the terms (again) from a resource path; false with a log line when unusable.
    static bool Load(std::string_view resourcePath = "Localization/Terms");
    static bool loaded();
    static const std::vector<LanguageInfo>& languages();
    static const LanguageInfo* FindLanguage(std::string_view name);

    // The offered language of the locale (LC_ALL, LC_MESSAGES, LANG, then the list in LANGUAGE), by
    // English name; "English" when the locale names none the game has.
    static std::string LanguageOfLocale();
    // The current language's English name, chosen on first use.
    static const std::string& currentLanguage();
    static const LanguageInfo& currentLanguageInfo();
    // Switches, stores the choice and tells every listener; unknown names are logged and ignored.
    static bool SetCurrentLanguage(std::string_view name);
    // Forgets the chosen language so the next use picks one again (tests).
    static void Reset();
    // Whether the choice is written to the preferences (off in tests that have no data folder).
    static void SetPersistence(bool persist);

    // The text of a term in the current language, English, or the term itself.
    static const std::string& GetTerm(std::string_view term);
    static bool HasTerm(std::string_view term);
    // The current language's font (cached); the default font when it has none.
    static std::shared_ptr<Font> currentFont();

    // Listeners run after each language change; the id removes them.
    static int AddLanguageChangedListener(Function<void()> listener);
    static void RemoveLanguageChangedListener(int id);

    // "0,0": whole number with the current culture's grouping (1,000 / 1.000 / 1 000).
    static std::string FormatGrouped(std::int64_t value);
    // "0.#": at most one decimal, none when it is zero, the culture's decimal mark.
    static std::string FormatOneDecimal(double value);
    // "m": the culture's month-and-day pattern ("December 22", "12월 22일").
    static std::string FormatMonthDay(int year, int month, int day);
};

// Keeps the Text of its object in the current language: the term's text and the language's font.
class LocalizedText : public Component {
public:
    std::string term;
    bool setFont = true;
    void SetTerm(std::string_view newTerm);
    void Refresh();
    void Bind(FieldBinder& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    ~LocalizedText() override;

private:
    int listenerId_ = -1;
};

}  // namespace hl
