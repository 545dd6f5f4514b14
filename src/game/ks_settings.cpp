#include "game/ks_settings.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace game {

namespace {

std::optional<KSGameSettings>& Cached() {
    static std::optional<KSGameSettings> settings;
    return settings;
}

template <typename T>
void Read(const nlohmann::json& j, const char* key, T& out) {
    if (!j.contains(key)) {
        hl::LogWarning("Settings/Game: \"{}\" is missing; using the default.", key);
        return;
    }
    const nlohmann::json& v = j[key];
    if constexpr (std::is_same_v<T, std::string>) {
        if (v.is_string()) {
            out = v.get<std::string>();
            return;
        }
    } else {
        if (v.is_number_integer()) {
            out = v.get<T>();
            return;
        }
    }
    hl::LogWarning("Settings/Game: \"{}\" has the wrong type; using the default.", key);
}

}  // namespace

KSGameSettings KSGameSettings::Parse(const std::string& text) {
    KSGameSettings s;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        hl::LogError("Settings/Game is not a JSON object; using the default settings.");
        return s;
    }
    Read(j, "storeId", s.storeId);
    Read(j, "bundleId", s.bundleId);
    Read(j, "siteUrl", s.siteUrl);
    Read(j, "dynamicLinkUrl", s.dynamicLinkUrl);
    Read(j, "socialAppUrl", s.socialAppUrl);
    Read(j, "socialSiteUrl", s.socialSiteUrl);
    if (j.contains("tamper") && j["tamper"].is_object()) {
        const nlohmann::json& t = j["tamper"];
        Read(t, "intKey", s.tamper.intKey);
        Read(t, "floatKey", s.tamper.floatKey);
        Read(t, "longKey", s.tamper.longKey);
        Read(t, "stringKey", s.tamper.stringKey);
        Read(t, "prefsKey", s.tamper.prefsKey);
        if (s.tamper.stringKey.size() != 11)
            hl::LogWarning("Settings/Game: the tamper string key should have 11 characters, not {}.",
                           s.tamper.stringKey.size());
    } else {
        hl::LogError("Settings/Game has no \"tamper\" keys; protected values use empty keys.");
    }
    s.loaded = true;
    return s;
}

const KSGameSettings& KSGameSettings::Get() {
    auto& cached = Cached();
    if (!cached) {
        auto asset = hl::Resources::Load<hl::TextAsset>("Settings/Game");
        if (!asset) {
            hl::LogError("Settings/Game could not be read; using the default settings.");
            cached = KSGameSettings{};
        } else {
            cached = Parse(asset->text);
        }
    }
    return *cached;
}

void KSGameSettings::Reload() { Cached().reset(); }

}  // namespace game
