// Terms from the resources, the stored current language, and ICU formats per language.
#include "platform/localization.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <unordered_map>
#include <unordered_set>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include "platform/save_file.h"

namespace hl {

namespace {

constexpr const char* kLanguageKey = "CurrentLanguage";

// Process-wide state behind every static Localization call. The loaded data (languages, terms),
// the choice (current, currentIndex) and the caches (fonts, formats, missingEcho) have different
// lifetimes: Load replaces only the data, Reset only clears the choice, the log memory and the
// format tag.
struct LocState {
    bool loaded = false;
    // Set as soon as a load is attempted, while loaded is set only on success. After a failure the
    // lazy callers therefore do not read the resource again on each call.
    bool triedLoad = false;
    // When false, the stored language is neither read nor written, so a choice lasts only as long
    // as this process.
    bool persist = true;
    std::vector<LanguageInfo> languages;
    // term -> language name -> text
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> terms;
    std::string current;
    // Position of current in languages, or -1 when nothing is chosen yet or the chosen name is not
    // in the list.
    int currentIndex = -1;
    std::unordered_set<std::string> loggedMissing;
    std::unordered_map<std::string, std::string> missingEcho;  // the term itself, kept alive
    std::unordered_map<std::string, std::shared_ptr<Font>> fonts;
    struct Listener {
        int id;
        Function<void()> call;
        bool live;
    };
    std::vector<Listener> listeners;
    int nextListener = 1;
    // Depth of Notify calls now running. Above zero, listeners may only be marked dead, because
    // erasing would shift the entries under the running loop.
    int notifying = 0;
    // Formats of the current language, rebuilt on a change.
    std::unique_ptr<icu::NumberFormat> grouped;
    std::unique_ptr<icu::NumberFormat> oneDecimal;
    std::unique_ptr<icu::SimpleDateFormat> monthDay;
    // Name of the language the three formats were built for. The starting control character
    // matches no ordinary language name, so the first EnsureFormats always builds.
    std::string formatsFor = "\x01";
};

LocState& S() {
    static LocState s;
    return s;
}

const LanguageInfo& EnglishFallback() {
    static const LanguageInfo english{"English", "en", "", "English"};
    return english;
}

void EnsureLoaded() {
    LocState& s = S();
    if (!s.triedLoad) Localization::Load();
}

int IndexOf(std::string_view name) {
    const auto& langs = S().languages;
    for (std::size_t i = 0; i < langs.size(); ++i)
        if (langs[i].name == name) return static_cast<int>(i);
    return -1;
}

void ChooseLanguage() {
    LocState& s = S();
    if (s.currentIndex >= 0 || s.current.size() > 0) return;
    EnsureLoaded();
    std::string stored;
    if (s.persist) stored = Preferences::GetString(kLanguageKey, "");
    std::string pick;
    if (!stored.empty() && IndexOf(stored) >= 0) {
        pick = stored;
    } else {
        const std::string system = Application::systemLanguage();
        pick = IndexOf(system) >= 0 ? system : "English";
        // A stored name this build does not offer (a later build's language) is the player's, and stays.
        if (s.persist && stored.empty()) Preferences::SetString(kLanguageKey, pick);
    }
    s.current = pick;
    s.currentIndex = IndexOf(pick);
}

// "ko_KR.UTF-8@euro" -> {"ko", "KR"}; C and POSIX name no language.
std::pair<std::string, std::string> LanguageAndTerritory(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    const auto cut = locale.find_first_of("_-");
    std::string language(locale.substr(0, cut));
    std::string territory(cut == std::string_view::npos ? std::string_view() : locale.substr(cut + 1));
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : territory) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {language, territory};
}

// The offered language of one locale name: its code's language, and its territory when the code has one
// ("zh-CN" is not the Chinese of zh_TW).
int IndexOfLocale(std::string_view locale) {
    const auto [language, territory] = LanguageAndTerritory(locale);
    if (language.empty()) return -1;
    const auto& langs = S().languages;
    for (std::size_t i = 0; i < langs.size(); ++i) {
        const auto [codeLanguage, codeTerritory] = LanguageAndTerritory(langs[i].code);
        if (codeLanguage != language) continue;
        if (codeTerritory.empty() || territory.empty() || codeTerritory == territory) return static_cast<int>(i);
    }
    return -1;
}

icu::Locale LocaleOf(const LanguageInfo& info) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale loc = icu::Locale::forLanguageTag(info.code.empty() ? "en" : info.code.c_str(), status);
    if (U_FAILURE(status)) return icu::Locale::getEnglish();
    return loc;
}

// Builds the formats on first use and again whenever the language name differs from the one they
// were built for. A format that ICU cannot provide stays null, and the Format functions test for
// that and fall back to plain text.
void EnsureFormats() {
    LocState& s = S();
    const LanguageInfo& info = Localization::currentLanguageInfo();
    if (s.formatsFor == info.name) return;
    // Recorded before building, so a language with missing formats is tried and warned about once,
    // not on every formatted number.
    s.formatsFor = info.name;
    const icu::Locale loc = LocaleOf(info);
    UErrorCode st = U_ZERO_ERROR;
    s.grouped.reset(icu::NumberFormat::createInstance(loc, st));
    if (U_FAILURE(st)) s.grouped.reset();
    if (s.grouped) {
        s.grouped->setGroupingUsed(true);
        s.grouped->setMaximumFractionDigits(0);
    }
    // ICU calls do nothing when handed a status that already holds an error, so one failed format
    // would take the next ones with it without this reset.
    st = U_ZERO_ERROR;
    s.oneDecimal.reset(icu::NumberFormat::createInstance(loc, st));
    if (U_FAILURE(st)) s.oneDecimal.reset();
    if (s.oneDecimal) {
        s.oneDecimal->setGroupingUsed(false);
        s.oneDecimal->setMinimumFractionDigits(0);
        s.oneDecimal->setMaximumFractionDigits(1);
        s.oneDecimal->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
    }
    st = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> gen(icu::DateTimePatternGenerator::createInstance(loc, st));
    s.monthDay.reset();
    if (U_SUCCESS(st) && gen) {
        // The skeleton asks for a full month name and a day; the generator returns them in the
        // order and with the punctuation of the locale.
        const icu::UnicodeString pattern = gen->getBestPattern(icu::UnicodeString("MMMMd"), st);
        if (U_SUCCESS(st)) {
            s.monthDay = std::make_unique<icu::SimpleDateFormat>(pattern, loc, st);
            if (U_FAILURE(st)) s.monthDay.reset();
        }
    }
    if (!s.grouped || !s.oneDecimal || !s.monthDay)
        LogWarning("Some number or date formats of {} are missing; plain forms are used.", info.name);
}

std::string Utf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

// Calls the live listeners by index. A listener may remove itself or others during the run: they
// are only marked, skipped from then on, and swept when the outermost Notify ends.
void Notify() {
    LocState& s = S();
    ++s.notifying;
    for (std::size_t i = 0; i < s.listeners.size(); ++i)
        if (s.listeners[i].live) s.listeners[i].call();
    --s.notifying;
    if (s.notifying == 0)
        std::erase_if(s.listeners, [](const LocState::Listener& l) { return !l.live; });
}

}  // namespace

// Replaces all languages and terms. The old data is dropped before the new is read, so a failed
// load leaves both empty, and references or pointers handed out earlier into that data no longer
// hold.
bool Localization::Load(std::string_view resourcePath) {
    LocState& s = S();
    s.triedLoad = true;
    s.loaded = false;
    s.languages.clear();
    s.terms.clear();
    auto asset = Resources::Load<TextAsset>(resourcePath);
    if (!asset) {
        LogError("The localisation data {} is missing; texts show their terms.", resourcePath);
        return false;
    }
    // With exceptions turned off, malformed JSON yields a discarded value, which the is_object
    // test below rejects.
    const nlohmann::json root = nlohmann::json::parse(asset->text, nullptr, false);
    if (!root.is_object() || !root.contains("languages") || !root["languages"].is_array()) {
        LogError("The localisation data {} is not readable; texts show their terms.", resourcePath);
        return false;
    }
    for (const auto& l : root["languages"]) {
        if (!l.is_object() || !l.contains("name") || !l["name"].is_string()) continue;
        LanguageInfo info;
        info.name = l["name"].get<std::string>();
        info.code = l.value("code", std::string());
        info.fontPath = l.value("font", std::string());
        info.nativeName = l.value("nativeName", info.name);
        s.languages.push_back(std::move(info));
    }
    if (root.contains("terms") && root["terms"].is_object()) {
        for (auto it = root["terms"].begin(); it != root["terms"].end(); ++it) {
            if (!it.value().is_object()) continue;
            auto& byLang = s.terms[it.key()];
            for (auto jt = it.value().begin(); jt != it.value().end(); ++jt)
                if (jt.value().is_string()) byLang[jt.key()] = jt.value().get<std::string>();
        }
    }
    s.loaded = true;
    // The new list may order its languages differently, so the index is looked up again from the
    // name. It becomes -1 if the language is gone.
    if (!s.current.empty()) s.currentIndex = IndexOf(s.current);
    return true;
}

bool Localization::loaded() {
    EnsureLoaded();
    return S().loaded;
}

std::string Localization::LanguageOfLocale() {
    EnsureLoaded();
    // The first of these that names a language decides; LANGUAGE is a list of them, in order.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        if (LanguageAndTerritory(value).first.empty()) break;  // C / POSIX: LANGUAGE may still say
        const int i = IndexOfLocale(value);
        return i < 0 ? "English" : S().languages[static_cast<std::size_t>(i)].name;
    }
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string_view rest(list);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const int i = IndexOfLocale(rest.substr(0, colon));
            if (i >= 0) return S().languages[static_cast<std::size_t>(i)].name;
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return "English";
}

const std::vector<LanguageInfo>& Localization::languages() {
    EnsureLoaded();
    return S().languages;
}

const LanguageInfo* Localization::FindLanguage(std::string_view name) {
    EnsureLoaded();
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &S().languages[static_cast<std::size_t>(i)];
}

const std::string& Localization::currentLanguage() {
    ChooseLanguage();
    return S().current;
}

const LanguageInfo& Localization::currentLanguageInfo() {
    ChooseLanguage();
    LocState& s = S();
    // Covers an unlisted language and also an index kept from an earlier load after a failed one
    // has emptied the list.
    if (s.currentIndex < 0 || s.currentIndex >= static_cast<int>(s.languages.size())) return EnglishFallback();
    return s.languages[static_cast<std::size_t>(s.currentIndex)];
}

// Returns false only for an unknown name. Choosing the language already in use succeeds without
// storing or notifying; a real change is stored first, then announced, so listeners already read
// the new language.
bool Localization::SetCurrentLanguage(std::string_view name) {
    ChooseLanguage();
    LocState& s = S();
    const int i = IndexOf(name);
    if (i < 0) {
        LogWarning("There is no language named {}; the language stays {}.", name, s.current);
        return false;
    }
    if (s.current == name) return true;
    s.current = std::string(name);
    s.currentIndex = i;
    if (s.persist) Preferences::SetString(kLanguageKey, s.current);
    Notify();
    return true;
}

// Forgets the choice but keeps terms, fonts and listeners. The next query chooses again from the
// preferences or the system, and no listener is told.
void Localization::Reset() {
    LocState& s = S();
    s.current.clear();
    s.currentIndex = -1;
    s.loggedMissing.clear();
    s.formatsFor = "\x01";
}

void Localization::SetPersistence(bool persist) { S().persist = persist; }

// True when the data has an entry for the term, even if that entry holds no text in the current
// language.
bool Localization::HasTerm(std::string_view term) {
    EnsureLoaded();
    return S().terms.count(std::string(term)) > 0;
}

// Looks for text in the current language, then in English, then returns the term itself. An empty
// text counts as missing. The result is a reference into the stored maps, so copy it if it must
// outlive a Load.
const std::string& Localization::GetTerm(std::string_view term) {
    ChooseLanguage();
    LocState& s = S();
    const std::string key(term);
    auto it = s.terms.find(key);
    if (it != s.terms.end()) {
        auto own = it->second.find(s.current);
        if (own != it->second.end() && !own->second.empty()) return own->second;
        auto en = it->second.find("English");
        if (en != it->second.end() && !en->second.empty()) {
            // The line break joins term and language into one key, so the warning comes once per
            // pair: "Play" missing in German and in French gives two warnings.
            if (s.loggedMissing.insert(key + "\n" + s.current).second)
                LogWarning("The term {} has no {} text; English is shown.", key, s.current);
            return en->second;
        }
    }
    if (s.loggedMissing.insert(key).second) LogWarning("The term {} is missing; the term itself is shown.", key);
    // The echo is stored because the function returns a reference and the local key dies on
    // return. Map nodes do not move when the map grows, so earlier echoes stay valid.
    auto [echo, inserted] = s.missingEcho.try_emplace(key, key);
    return echo->second;
}

std::shared_ptr<Font> Localization::currentFont() {
    const LanguageInfo& info = currentLanguageInfo();
    LocState& s = S();
    auto it = s.fonts.find(info.name);
    if (it != s.fonts.end()) return it->second;
    std::shared_ptr<Font> font;
    if (!info.fontPath.empty()) font = Resources::Load<Font>(info.fontPath);
    if (!font) font = Font::Default();
    // The default font is cached too, so a language whose font is absent or fails to load does not
    // ask the resources again.
    s.fonts[info.name] = font;
    return font;
}

int Localization::AddLanguageChangedListener(Function<void()> listener) {
    LocState& s = S();
    const int id = s.nextListener++;
    s.listeners.push_back({id, std::move(listener), true});
    return id;
}

// An unknown id does nothing. During a notification the entry is only marked, and Notify erases it
// afterwards.
void Localization::RemoveLanguageChangedListener(int id) {
    LocState& s = S();
    for (auto& l : s.listeners)
        if (l.id == id) l.live = false;
    if (s.notifying == 0) std::erase_if(s.listeners, [](const LocState::Listener& l) { return !l.live; });
}

std::string Localization::FormatGrouped(std::int64_t value) {
    EnsureFormats();
    LocState& s = S();
    if (!s.grouped) return std::to_string(value);
    icu::UnicodeString out;
    s.grouped->format(static_cast<int64_t>(value), out);
    return Utf8(out);
}

std::string Localization::FormatOneDecimal(double value) {
    EnsureFormats();
    LocState& s = S();
    if (!s.oneDecimal) {
        // Rounds to tenths first, then drops a trailing ".0": 2.46 becomes 24.6, 25 and "2.5",
        // while 2.04 becomes 20.4, 20, "2.0" and finally "2".
        const double r = std::round(value * 10.0) / 10.0;
        std::string t = fmt::format("{:.1f}", r);
        if (t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0) t.resize(t.size() - 2);
        return t;
    }
    icu::UnicodeString out;
    s.oneDecimal->format(value, out);
    return Utf8(out);
}

std::string Localization::FormatMonthDay(int year, int month, int day) {
    EnsureFormats();
    LocState& s = S();
    if (!s.monthDay) return fmt::format("{}/{}", month, day);
    UErrorCode st = U_ZERO_ERROR;
    // ICU counts months from 0, so March arrives as 3 and is passed as 2.
    icu::GregorianCalendar cal(year, month - 1, day, st);
    // Calendar and formatter must use the same zone. If they differed, midnight of one day could
    // print as the day before.
    cal.setTimeZone(*icu::TimeZone::getGMT());
    s.monthDay->setTimeZone(*icu::TimeZone::getGMT());
    const UDate when = cal.getTime(st);
    if (U_FAILURE(st)) return fmt::format("{}/{}", month, day);
    icu::UnicodeString out;
    s.monthDay->format(when, out);
    return Utf8(out);
}

// ---- LocalizedText ----

void LocalizedText::Bind(FieldBinder& f) {
    f("term", term);
    f("setFont", setFont);
}

// Registers once, however often it is called. The listener captures this, so it must be removed
// before the component goes; OnDestroy and the destructor both see to it.
void LocalizedText::Awake() {
    if (listenerId_ < 0) listenerId_ = Localization::AddLanguageChangedListener([this] { Refresh(); });
}

void LocalizedText::OnEnable() { Refresh(); }

void LocalizedText::SetTerm(std::string_view newTerm) {
    term.assign(newTerm.data(), newTerm.size());
    Refresh();
}

// Without a Text component or a term it leaves everything as it is, so text set by hand survives
// an empty term.
void LocalizedText::Refresh() {
    Text* text = GetComponent<Text>();
    if (!text || term.empty()) return;
    text->SetText(Localization::GetTerm(term));
    if (setFont) text->font = Localization::currentFont();
}

// May run twice, by call and from the destructor: the id of -1 marks the listener as already
// removed. Real ids start at 1.
void LocalizedText::OnDestroy() {
    if (listenerId_ >= 0) Localization::RemoveLanguageChangedListener(listenerId_);
    listenerId_ = -1;
}

LocalizedText::~LocalizedText() { OnDestroy(); }

HL_REGISTER_COMPONENT(LocalizedText);

}  // namespace hl
