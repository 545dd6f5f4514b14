/*
 * Turns server text into aliases and scores fit to show, runs queued completions, names the week a
 * board counts in, makes a new player's id and alias, and holds the achievement list and the
 * chosen service. SanitiseAlias passes what it reads through DecodeOne, Dropped and Encode, so its
 * result is valid UTF-8 whatever came in. The achievement list and the chosen service are
 * process-wide and made on first use, so resources must be loadable when the list is first asked
 * for.
 */
#include "platform/local/game_service/service_common.h"

#include <time.h>

#include <charconv>
#include <cstdio>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/local/game_service/desktop_service.h"

namespace hl {

namespace {
std::unique_ptr<GameService>& ChosenSlot() {
    static std::unique_ptr<GameService> chosen;
    return chosen;
}
}  // namespace

// ---- untrusted text from a server ----

namespace {

// Decodes one UTF-8 sequence at s[i]; returns U+FFFD and advances one byte when it is not valid.
char32_t DecodeOne(std::string_view s, std::size_t& i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    int len = 0;
    // min is the smallest code point that needs this length; a longer spelling of a smaller one is
    // refused. C0 80 gives cp 0, below 0x80, so it becomes U+FFFD, and the stray 80 becomes a
    // second one.
    char32_t cp = 0, min = 0;
    if (c < 0x80) { ++i; return c; }
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
    else { ++i; return 0xFFFD; }
    if (i + len > s.size()) { ++i; return 0xFFFD; }
    for (int k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) { ++i; return 0xFFFD; }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return 0xFFFD; }
    i += len;
    return cp;
}

void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool Dropped(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return true;        // C0 and C1 controls
    if (cp >= 0x202A && cp <= 0x202E) return true;                   // embeddings and overrides
    if (cp >= 0x2066 && cp <= 0x2069) return true;                   // isolates
    if (cp == 0x200E || cp == 0x200F || cp == 0x061C) return true;   // direction marks
    if (cp == 0x2028 || cp == 0x2029) return true;                   // line and paragraph separators
    return false;
}

}  // namespace

std::string SanitiseAlias(std::string_view alias) {
    std::string out;
    out.reserve(std::min<std::size_t>(alias.size(), MaxAliasCodePoints * 4));
    std::size_t i = 0, kept = 0;
    while (i < alias.size() && kept < MaxAliasCodePoints) {
        const char32_t cp = DecodeOne(alias, i);
        // A dropped code point does not count towards the cap, while the U+FFFD for a broken byte
        // does.
        if (Dropped(cp)) continue;
        Encode(cp, out);
        ++kept;
    }
    return out;
}

std::optional<std::int64_t> ParseScore(std::string_view text) {
    // Sorted-set scores come back as doubles' text ("1234", "1.5e+20", "inf"): only whole numbers count.
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    // Whole numbers are read as integers first, because a double holds them all exactly only up to
    // 2^53.
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec == std::errc() && p == end && !text.empty() && v >= 0) return v;
    double d = 0;
    auto [q, ec2] = std::from_chars(text.data(), end, d);
    if (ec2 != std::errc() || q != end || text.empty()) return std::nullopt;
    // The range test comes before the cast, which is undefined for values outside int64. !(d >= 0)
    // also catches NaN, the bound is 2^63, and the last test refuses fractions: "1e+3" gives 1000,
    // "1.5" and "inf" give nothing.
    if (!(d >= 0) || d >= 9.2233720368547758e18 || d != static_cast<double>(static_cast<std::int64_t>(d)))
        return std::nullopt;
    return static_cast<std::int64_t>(d);
}

namespace gameservice {

void CompletionQueue::Deliver() {
    if (queued_.empty()) return;
    // After the swap, posts made by a completion land in queued_, so they cannot disturb the
    // vector being walked.
    running_.swap(queued_);
    for (auto& done : running_) done();  // a completion may post more: they wait for the next frame
    running_.clear();
}

std::int64_t WeekStartDay(DateTime when) {
    const std::int64_t d = when.DaysSince1970();
    // The second % 7 keeps days before 1970 right: day -5, a Saturday, gives -1, then 6, and so
    // Sunday -11.
    const std::int64_t weekday = ((d + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday; 0 = Sunday
    return d - weekday;
}

std::string WeekKey(DateTime when) {
    const DateTime sunday = DateTime::MinDateTime1970().AddDays(static_cast<int>(WeekStartDay(when)));
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", sunday.year(), sunday.month(), sunday.day());
    return text;
}

DateTime UtcNow() {
    const time_t t = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&t, &local);
    // tm_gmtoff is seconds east of UTC, so it is subtracted: at UTC+2, 14:00 local less 7200 s is
    // 12:00.
    return Clock::Now().AddSeconds(-static_cast<double>(local.tm_gmtoff));
}

std::string NewPlayerId() {
    std::random_device device;
    static constexpr char Hex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = device();
        for (int n = 0; n < 8; ++n, word >>= 4) id += Hex[word & 15];
    }
    return id;
}

std::string NewPlayerAlias() {
    static constexpr char Digits[] = "23456789ABCDEFGHJKMNPQRSTVWXYZ";
    std::random_device device;
    std::string alias = "Lark ";
    // sizeof counts the closing NUL, hence the - 1. The 30 characters give 810,000 aliases, so two
    // players can share one; an alias does not identify a player.
    for (int i = 0; i < 4; ++i) alias += Digits[device() % (sizeof Digits - 1)];
    return alias;
}

const std::vector<AchievementInfo>& AchievementCatalogue() {
    static const std::vector<AchievementInfo> catalogue = [] {
        std::vector<AchievementInfo> out;
        const auto asset = Resources::Load<TextAsset>("Settings/GameService");
        // With exceptions off, damaged JSON parses to a discarded value, which is no object and so
        // reaches the warning below.
        const nlohmann::json j = asset ? nlohmann::json::parse(asset->text, nullptr, false) : nlohmann::json();
        if (j.is_object() && j.contains("achievements") && j["achievements"].is_array()) {
            for (const auto& a : j["achievements"])
                if (a.is_object() && a.value("id", "") != "")
                    out.push_back({a.value("id", ""), a.value("title", a.value("id", "")), a.value("description", "")});
        } else {
            LogWarning("Settings/GameService is missing or damaged; the service knows no achievements.");
        }
        return out;
    }();
    return catalogue;
}

bool KnownAchievement(std::string_view id) {
    for (const auto& a : AchievementCatalogue())
        if (a.id == id) return true;
    return false;
}

// Replacing the service destroys the old one, so a pointer from Chosen() is good only until the
// next call here. After a null, Chosen() builds the embedded service again.
void SetChosen(std::unique_ptr<GameService> service) { ChosenSlot() = std::move(service); }
GameService* Chosen() {
    if (!ChosenSlot()) ChosenSlot() = MakeEmbeddedService();
    return ChosenSlot().get();
}

}  // namespace gameservice
}  // namespace hl
