#pragma once
// Every measurable moment of the game goes through here, forwarded to each analytics back-end of
// lAnalytics in list order. Create adds the game's back-end and switches collection on when the
// player has accepted data protection; the data-protection answer calls Enable or Disable later.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "services/ks_analytics.h"

namespace game {

class KSAnalyticsManager : public hl::SingletonComponent<KSAnalyticsManager> {
public:
    std::vector<std::unique_ptr<KSAnalytics>> lAnalytics;

    void Awake() override;
    void OnApplicationQuit() override;
    void Create();
    void Enable();
    void Disable();
    // False at the first back-end that refuses the purchase (later ones are not asked); true otherwise.
    bool BuyIAPProduct(std::string_view productName, float priceValue, std::string_view isoCurrencyCode,
                       bool isConsumable, std::string_view receiptPurchaseData, std::string_view signature);
    void Continue(int price);
    void UseItem(std::string_view productName);
    void BuyCharacter(std::string_view productName);
    void Progress(std::string_view progressStatus, std::string_view challengeType, int userLevel, int percent);
    void AdRewardVideoShow(std::string_view placement, std::string_view rewardType);
    void AdRewardVideoClick(std::string_view placement, std::string_view rewardType);
    void AdInterstitialShow(std::string_view placement);
    void AdInterstitialClick(std::string_view placement);
    void AdBannerShow(std::string_view placement);
    void AdBannerClick(std::string_view placement);
    void AdMRecShow(std::string_view placement);
    void AdMRecClick(std::string_view placement);
    void AdNativeShow(std::string_view placement);
    void AdNativeClick(std::string_view placement);
    void AdAppWallShow(std::string_view placement);
    void AdAppWallClick(std::string_view placement);
    void AdCrossPromoClick(std::string_view crossPromoType);
    void OpenUrl(std::string_view siteName);
    void LaunchWithLocalNotification();
    void LaunchWithRemoteNotification();
    void Share(std::string_view shareType);

    // The maker's store page and web site.
    void ClickKESTROStore();
    void ClickKESTROSite();
    void ShareGIF(std::string_view shareType);

    static constexpr std::string_view SiteKESTROStore = "KESTRO-Store";
    static constexpr std::string_view SiteKESTROSite = "KESTRO-Site";

private:
    template <typename... P, typename... A>
    void Forward(void (KSAnalytics::*op)(P...), A&&... args) {
        for (auto& a : lAnalytics) (a.get()->*op)(args...);
    }
};

}  // namespace game
