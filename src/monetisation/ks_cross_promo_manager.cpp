/*
 * Supplies pictures and links for promoting sibling games. The enum value ties everything
 * together: its name forms the texture path and the settings key, and its number indexes the store
 * links. Pictures are loaded ahead by Create or on request by the getters, which share one map for
 * each kind of picture. Links come from a settings asset laid over built-in defaults and cached
 * until Reload.
 */
#include "monetisation/ks_cross_promo_manager.h"

#include <optional>

#include <nlohmann/json.hpp>

namespace game {

namespace {

constexpr std::string_view LandscapeLeftSuffix = "_Landscape_L";
constexpr std::string_view LandscapeRightSuffix = "_Landscape_R";
constexpr std::string_view AppIconSuffix = "_AppIcon";
constexpr int CrossPromoTypeCount = static_cast<int>(KSCrossPromoType::End);

std::optional<KSPromotionSettings>& Cached() {
    static std::optional<KSPromotionSettings> cached;
    return cached;
}

// The links stand in the order of the enum values 0 to 2, because GetDownloadUrl uses the value as
// the index.
KSPromotionSettings Defaults() {
    KSPromotionSettings s;
    s.gameStoreUrls = {"https://hoplark.example/games/veltrip", "https://hoplark.example/games/orbanet",
                       "https://hoplark.example/games/cindral"};
    s.thisGameStoreUrl = "https://hoplark.example/games/hoplark";
    s.makerSiteUrl = "https://hoplark.example/";
    return s;
}

}  // namespace

// These names are also lookup keys for textures and settings, so changing one means renaming its
// assets and its settings entry.
std::string_view ToString(KSCrossPromoType type) {
    switch (type) {
        case KSCrossPromoType::Veltrip: return "Veltrip";
        case KSCrossPromoType::Orbanet: return "Orbanet";
        case KSCrossPromoType::Cindral: return "Cindral";
        case KSCrossPromoType::End: return "End";
        default: return "None";
    }
}

// Starts from the defaults and overwrites only what is usable. Malformed text is no object either,
// so it takes the same early return.
KSPromotionSettings KSPromotionSettings::Parse(const std::string& text, std::string& warning) {
    KSPromotionSettings s = Defaults();
    warning.clear();
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        warning = "Settings/Promotion is not a JSON object; the built-in links are used.";
        return s;
    }
    std::string bad;
    // Copies a non-empty string, or else adds the entry's name to the list. If the maker's site
    // and one game are bad, the list reads "makerSite, games.Orbanet".
    auto read = [&](const nlohmann::json& from, const std::string& key, std::string& out, const std::string& name) {
        if (from.is_object() && from.contains(key) && from[key].is_string() && !from[key].get<std::string>().empty())
            out = from[key].get<std::string>();
        else
            bad += (bad.empty() ? "" : ", ") + name;
    };
    read(j, "thisGameStorePage", s.thisGameStoreUrl, "thisGameStorePage");
    read(j, "makerSite", s.makerSiteUrl, "makerSite");
    // Without a "games" section this is null, and all three games are then reported.
    const nlohmann::json games = j.contains("games") ? j["games"] : nlohmann::json();
    for (int i = 0; i < CrossPromoTypeCount; ++i) {
        const std::string name(ToString(static_cast<KSCrossPromoType>(i)));
        read(games, name, s.gameStoreUrls[static_cast<std::size_t>(i)], "games." + name);
    }
    if (!bad.empty()) warning = "Settings/Promotion: bad or missing entries keep their defaults: " + bad + ".";
    return s;
}

// Defaults used for a missing asset are cached too, so the asset is not looked for again until
// Reload. That call also ends the life of the returned reference.
const KSPromotionSettings& KSPromotionSettings::Get() {
    auto& cached = Cached();
    if (!cached) {
        auto asset = hl::Resources::Load<hl::TextAsset>("Settings/Promotion");
        if (!asset) {
            hl::LogWarning("Settings/Promotion is missing; the built-in links are used.");
            cached = Defaults();
        } else {
            std::string warning;
            cached = Parse(asset->text, warning);
            if (!warning.empty()) hl::LogWarning("{}", warning);
        }
    }
    return *cached;
}

void KSPromotionSettings::Reload() { Cached().reset(); }

// Orbanet with the icon suffix gives "Textures/CrossPromo/Orbanet_AppIcon". A failed load is
// logged and returned as null.
std::shared_ptr<hl::Texture2D> KSCrossPromoManager::LoadTexture(KSCrossPromoType type, std::string_view suffix) {
    const std::string path = std::string(textureFolderPath) + std::string(ToString(type)) + std::string(suffix);
    auto texture = hl::Resources::Load<hl::Texture2D>(path);
    if (!texture)
        hl::LogError("\n\n ********* KESTRO Error ********** \n {} doesn't have texture. \n\n", ToString(type));
    return texture;
}

void KSCrossPromoManager::Create() {
    for (int i = 0; i < CrossPromoTypeCount; ++i) {
        const auto type = static_cast<KSCrossPromoType>(i);
        // A type is loaded up to its first missing picture.
        auto left = LoadTexture(type, LandscapeLeftSuffix);
        if (!left) continue;
        dicCrossPromoLandscape_L[type] = left;
        auto right = LoadTexture(type, LandscapeRightSuffix);
        // The left picture stays cached although the right one is missing; the getters can still
        // load the rest later.
        if (!right) continue;
        dicCrossPromoLandscape_R[type] = right;
        if (auto icon = LoadTexture(type, AppIconSuffix)) dicCrossPromoAppIcon[type] = icon;
    }
}

// Draws at random and keeps no memory of the last answer, so the same game can come up twice
// running.
KSCrossPromoType KSCrossPromoManager::GetNextCrossPromoType() {
    return static_cast<KSCrossPromoType>(hl::Random::Range(0, CrossPromoTypeCount));
}

std::shared_ptr<hl::Texture2D> KSCrossPromoManager::Get(TextureMap& map, KSCrossPromoType type, std::string_view suffix) {
    if (auto it = map.find(type); it != map.end()) return it->second;
    auto texture = LoadTexture(type, suffix);
    // Null is not stored, because the search above would find it next time and the texture would
    // never be tried again.
    if (texture) map[type] = texture;
    return texture;
}

std::shared_ptr<hl::Texture2D> KSCrossPromoManager::GetLandscapeTextureLeft(KSCrossPromoType type) {
    return Get(dicCrossPromoLandscape_L, type, LandscapeLeftSuffix);
}
std::shared_ptr<hl::Texture2D> KSCrossPromoManager::GetLandscapeTextureRight(KSCrossPromoType type) {
    return Get(dicCrossPromoLandscape_R, type, LandscapeRightSuffix);
}
std::shared_ptr<hl::Texture2D> KSCrossPromoManager::GetAppIconTexture(KSCrossPromoType type) {
    return Get(dicCrossPromoAppIcon, type, AppIconSuffix);
}

// None (-1) and End (3) fall outside the array and get the maker's site with a warning. The link
// is returned as a copy, so it outlives a Reload.
std::string KSCrossPromoManager::GetDownloadUrl(KSCrossPromoType type) {
    const KSPromotionSettings& s = KSPromotionSettings::Get();
    const int i = static_cast<int>(type);
    if (i >= 0 && i < CrossPromoTypeCount) return s.gameStoreUrls[static_cast<std::size_t>(i)];
    hl::LogWarning("\n\n ******** GetDownloadUrl() {} is not definded.", ToString(type));
    return s.makerSiteUrl;
}

HL_REGISTER_COMPONENT(KSCrossPromoManager);

}  // namespace game
