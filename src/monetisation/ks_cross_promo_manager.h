#pragma once
// The maker's three sibling games for the cross-promotion lure: which one to promote next, its two
// landscape pictures and app icon ("Textures/CrossPromo/<Game>_Landscape_L|_Landscape_R|_AppIcon"),
// and its store link. Links and the maker's site are settings ("Settings/Promotion").
//
// Contract: missing pictures are logged and answered with none; a type whose picture was missing is
// looked up again at every request, while found ones stay cached.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/engine.h"

namespace game {

enum class KSCrossPromoType { None = -1, Veltrip = 0, Orbanet = 1, Cindral = 2, End = 3 };
std::string_view ToString(KSCrossPromoType type);

// The store links of the sibling games, this game's store page and the maker's site.
struct KSPromotionSettings {
    std::array<std::string, static_cast<std::size_t>(KSCrossPromoType::End)> gameStoreUrls;
    std::string thisGameStoreUrl;
    std::string makerSiteUrl;

    // Bad or missing entries keep their defaults; `warning` names them.
    static KSPromotionSettings Parse(const std::string& text, std::string& warning);
    static const KSPromotionSettings& Get();
    static void Reload();
};

class KSCrossPromoManager : public hl::SingletonComponent<KSCrossPromoManager> {
public:
    static constexpr std::string_view textureFolderPath = "Textures/CrossPromo/";

    std::unordered_map<KSCrossPromoType, std::shared_ptr<hl::Texture2D>> dicCrossPromoLandscape_L;
    std::unordered_map<KSCrossPromoType, std::shared_ptr<hl::Texture2D>> dicCrossPromoLandscape_R;
    std::unordered_map<KSCrossPromoType, std::shared_ptr<hl::Texture2D>> dicCrossPromoAppIcon;

    void Create();
    KSCrossPromoType GetNextCrossPromoType();
    std::shared_ptr<hl::Texture2D> GetLandscapeTextureLeft(KSCrossPromoType type);
    std::shared_ptr<hl::Texture2D> GetLandscapeTextureRight(KSCrossPromoType type);
    std::shared_ptr<hl::Texture2D> GetAppIconTexture(KSCrossPromoType type);
    std::string GetDownloadUrl(KSCrossPromoType type);

private:
    using TextureMap = std::unordered_map<KSCrossPromoType, std::shared_ptr<hl::Texture2D>>;
    static std::shared_ptr<hl::Texture2D> LoadTexture(KSCrossPromoType type, std::string_view suffix);
    static std::shared_ptr<hl::Texture2D> Get(TextureMap& map, KSCrossPromoType type, std::string_view suffix);
};

}  // namespace game
