/*
 * Fans analytics calls out to the back-ends in lAnalytics and adds the game's own back-end to that
 * list. Calls without a result go through Forward with a pointer to the KSAnalytics method; the
 * purchase has its own loop because its result can stop the round. While the list is empty,
 * forwarded calls do nothing.
 */
#include "services/ks_analytics_manager.h"

#include <string>

#include "data/ks_data_manager.h"

namespace game {

// Reserves room for the one back-end that Create adds; the list itself stays empty.
void KSAnalyticsManager::Awake() { lAnalytics.reserve(1); }

void KSAnalyticsManager::OnApplicationQuit() {
    hl::Analytics::Restart();  // closes the event log with the game
}

void KSAnalyticsManager::Create() {
    // The push has to come before Enable, which reaches only back-ends already in the list. Each
    // call of Create adds another back-end, so a second call would make events be logged twice.
    lAnalytics.push_back(std::make_unique<KSAnalyticsBackend>());
    // Without a data manager, or without the player's acceptance, collection is not switched on
    // here.
    if (KSDataManager::Instance && KSDataManager::Instance->IsGDPRAccepted()) Enable();
}

// Calling through a base-class method pointer still dispatches virtually, so each back-end's own
// override runs.
void KSAnalyticsManager::Enable() { Forward(&KSAnalytics::Enable); }
void KSAnalyticsManager::Disable() { Forward(&KSAnalytics::Disable); }

bool KSAnalyticsManager::BuyIAPProduct(std::string_view productName, float priceValue, std::string_view isoCurrencyCode,
                                       bool isConsumable, std::string_view receiptPurchaseData,
                                       std::string_view signature) {
    for (auto& a : lAnalytics)
        if (!a->BuyIAPProduct(productName, priceValue, isoCurrencyCode, isConsumable, receiptPurchaseData, signature))
            return false;
    // An empty list also ends here and counts as success.
    return true;
}

void KSAnalyticsManager::Continue(int price) { Forward(&KSAnalytics::Continue, price); }
void KSAnalyticsManager::UseItem(std::string_view n) { Forward(&KSAnalytics::UseItem, n); }
void KSAnalyticsManager::BuyCharacter(std::string_view n) { Forward(&KSAnalytics::BuyCharacter, n); }
void KSAnalyticsManager::Progress(std::string_view status, std::string_view type, int level, int percent) {
    Forward(&KSAnalytics::Progress, status, type, level, percent);
}
void KSAnalyticsManager::AdRewardVideoShow(std::string_view p, std::string_view r) {
    Forward(&KSAnalytics::AdRewardVideoShow, p, r);
}
void KSAnalyticsManager::AdRewardVideoClick(std::string_view p, std::string_view r) {
    Forward(&KSAnalytics::AdRewardVideoClick, p, r);
}
void KSAnalyticsManager::AdInterstitialShow(std::string_view p) { Forward(&KSAnalytics::AdInterstitialShow, p); }
void KSAnalyticsManager::AdInterstitialClick(std::string_view p) { Forward(&KSAnalytics::AdInterstitialClick, p); }
void KSAnalyticsManager::AdBannerShow(std::string_view p) { Forward(&KSAnalytics::AdBannerShow, p); }
void KSAnalyticsManager::AdBannerClick(std::string_view p) { Forward(&KSAnalytics::AdBannerClick, p); }
void KSAnalyticsManager::AdMRecShow(std::string_view p) { Forward(&KSAnalytics::AdMRecShow, p); }
void KSAnalyticsManager::AdMRecClick(std::string_view p) { Forward(&KSAnalytics::AdMRecClick, p); }
void KSAnalyticsManager::AdNativeShow(std::string_view p) { Forward(&KSAnalytics::AdNativeShow, p); }
void KSAnalyticsManager::AdNativeClick(std::string_view p) { Forward(&KSAnalytics::AdNativeClick, p); }
void KSAnalyticsManager::AdAppWallShow(std::string_view p) { Forward(&KSAnalytics::AdAppWallShow, p); }
void KSAnalyticsManager::AdAppWallClick(std::string_view p) { Forward(&KSAnalytics::AdAppWallClick, p); }
void KSAnalyticsManager::AdCrossPromoClick(std::string_view t) { Forward(&KSAnalytics::AdCrossPromoClick, t); }
void KSAnalyticsManager::OpenUrl(std::string_view s) { Forward(&KSAnalytics::OpenUrl, s); }
void KSAnalyticsManager::LaunchWithLocalNotification() { Forward(&KSAnalytics::LaunchWithLocalNotification); }
void KSAnalyticsManager::LaunchWithRemoteNotification() { Forward(&KSAnalytics::LaunchWithRemoteNotification); }
void KSAnalyticsManager::Share(std::string_view t) { Forward(&KSAnalytics::Share, t); }

// The fixed site name is not empty, so the back-end does not skip the event.
void KSAnalyticsManager::ClickKESTROStore() { OpenUrl(SiteKESTROStore); }
void KSAnalyticsManager::ClickKESTROSite() { OpenUrl(SiteKESTROSite); }
// The prefix keeps GIF shares apart within the Share event: "Mail" is sent as "GIF-Mail". An empty
// type gives "GIF-" and not "None", as the joined text is no longer empty.
void KSAnalyticsManager::ShareGIF(std::string_view shareType) { Share("GIF-" + std::string(shareType)); }

HL_REGISTER_COMPONENT(KSAnalyticsManager);

}  // namespace game
