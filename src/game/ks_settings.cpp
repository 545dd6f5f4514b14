/*
 * Reads the settings text once, on the first `Get`, and keeps the result for later calls, failures
 * included. `Parse` treats the two groups of entries differently: a bad address costs a warning,
 * while a bad tamper key stops the load with `loaded` still false. `Get` is where such a problem
 * gets logged, so calling `Parse` directly reports it only through the returned struct.
 */
#include "game/ks_settings.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace game {

namespace {

// Empty means not loaded yet; `Get` fills it and `Reload` empties it through this same reference.
std::optional<KSGameSettings>& Cached() {
    static std::optional<KSGameSettings> settings;
    return settings;
}

constexpr const char* FileName = "Settings/Game";

enum class Entry { Missing, WrongType, Read };

// Never logs the value: some entries are keys.
template <typename T>
Entry Read(const nlohmann::json& j, const char* key, T& out) {
    // Must come before the lookup, since indexing a const JSON object with an absent key is
    // undefined.
    if (!j.contains(key)) return Entry::Missing;
    const nlohmann::json& v = j[key];
    if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) return Entry::WrongType;
        out = v.get<std::string>();
    } else {
        // Rejects 5.0 and "5" as well as null; `out` is written only on success, so defaults
        // survive.
        if (!v.is_number_integer()) return Entry::WrongType;
        out = v.get<T>();
    }
    return Entry::Read;
}

template <typename T>
void ReadAddress(const nlohmann::json& j, const char* key, T& out) {
    switch (Read(j, key, out)) {
        case Entry::Missing: hl::LogWarning("{}: \"{}\" is missing; using the default.", FileName, key); break;
        case Entry::WrongType: hl::LogWarning("{}: \"{}\" has the wrong type; using the default.", FileName, key); break;
        case Entry::Read: break;
    }
}

// The first problem wins: if intKey is missing and prefsKey is mistyped, only intKey is named and
// the later keys are not read.
template <typename T>
void ReadTamperKey(const nlohmann::json& tamper, const char* key, T& out, std::string& problem) {
    if (!problem.empty()) return;
    const Entry e = Read(tamper, key, out);
    if (e == Entry::Missing) problem = fmt::format("{}: the tamper key \"tamper.{}\" is missing", FileName, key);
    if (e == Entry::WrongType)
        problem = fmt::format("{}: the tamper key \"tamper.{}\" must be {}", FileName, key,
                              std::is_same_v<T, std::string> ? "a string" : "a whole number");
}

}  // namespace

KSGameSettings KSGameSettings::Parse(const std::string& text) {
    KSGameSettings s;
    // The false turns exceptions off, so malformed text comes back as a discarded value. Valid
    // JSON that is not an object, such as [1], fails the same test.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        s.problem = fmt::format("{} is not a JSON object", FileName);
        return s;
    }
    ReadAddress(j, "storeId", s.storeId);
    ReadAddress(j, "bundleId", s.bundleId);
    ReadAddress(j, "siteUrl", s.siteUrl);
    ReadAddress(j, "dynamicLinkUrl", s.dynamicLinkUrl);
    ReadAddress(j, "socialAppUrl", s.socialAppUrl);
    ReadAddress(j, "socialSiteUrl", s.socialSiteUrl);
    ReadAddress(j, "storeUrl", s.storeUrl);
    ReadAddress(j, "makerSiteUrl", s.makerSiteUrl);
    ReadAddress(j, "makerStoreUrl", s.makerStoreUrl);
    if (!j.contains("tamper") || !j["tamper"].is_object()) {
        s.problem = fmt::format("{} has no \"tamper\" object with the tamper keys", FileName);
        return s;
    }
    const nlohmann::json& t = j["tamper"];
    ReadTamperKey(t, "intKey", s.tamper.intKey, s.problem);
    ReadTamperKey(t, "floatKey", s.tamper.floatKey, s.problem);
    ReadTamperKey(t, "longKey", s.tamper.longKey, s.problem);
    ReadTamperKey(t, "stringKey", s.tamper.stringKey, s.problem);
    ReadTamperKey(t, "prefsKey", s.tamper.prefsKey, s.problem);
    if (!s.problem.empty()) return s;
    // A different length only warns, and the load still succeeds. The size is in bytes, so a
    // non-ASCII character counts more than once.
    if (s.tamper.stringKey.size() != 11)
        hl::LogWarning("{}: the tamper string key should have 11 characters, not {}.", FileName,
                       s.tamper.stringKey.size());
    s.loaded = true;
    return s;
}

// The reference points into the cache, so do not hold it across a `Reload`, which destroys the
// object. A failed load is cached too, and the file is not tried again until then.
const KSGameSettings& KSGameSettings::Get() {
    auto& cached = Cached();
    if (!cached) {
        auto asset = hl::Resources::Load<hl::TextAsset>(FileName);
        if (!asset) {
            cached = KSGameSettings{};
            cached->problem = fmt::format("{}.json is missing from the resources or cannot be read", FileName);
        } else {
            cached = Parse(asset->text);
        }
        if (!cached->loaded) hl::LogError("{}; the game cannot start without its tamper keys.", cached->problem);
    }
    return *cached;
}

void KSGameSettings::Reload() { Cached().reset(); }

}  // namespace game
