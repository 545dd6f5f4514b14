/*
 * Separates what the game reports from how it is sent: KSAnalytics is the abstract set of
 * reportable moments, and KSAnalyticsBackend implements it against the analytics service. A caller
 * holding KSAnalytics pointers, as KSAnalyticsManager does, can drive several back-ends alike.
 * Collection is switched through Enable and Disable, and dependencyStatus records how the latest
 * dependency check went.
 */
#pragma once
// The analytics back-end interface and the game's one back-end, which turns each call into a named
// event with named parameters on the analytics service (platform/analytics_sdk.h).
//
// An empty string argument counts as absent: it is sent as "None", or the event is skipped, as each
// operation says. Enumerations arrive as their member names.
#include <string_view>

#include "data/ks_progression_types.h"  // KSAnalyticsProgressStatus
#include "platform/analytics_sdk.h"

namespace game {

// None is -1 and IAP is 0, so the real kinds run from 0 to 5 and End, at 6, equals their count.
// Inserting a member before End shifts the numbers after it.
enum class KSAnalyticsAddVirtualCurrencyType { None = -1, IAP = 0, VideoADReward, DailyReward, DailyChallenge, NotiReward, Play, End };
// Same layout: the real kinds run from 0 to 2, with End at 3 as their count.
enum class KSAnalyticsSubtractVirtualCurrencyType { None = -1, BuyItem = 0, BuyCharacter, Continue, End };

// A new pure virtual operation needs an override in each concrete back-end, or that class stays
// abstract and cannot be created, and a forwarding method in KSAnalyticsManager. The string_view
// arguments are borrowed for the call, so an implementation must copy text it wants to keep.
class KSAnalytics {
public:
    // Virtual because the manager deletes back-ends through std::unique_ptr<KSAnalytics>.
    virtual ~KSAnalytics() = default;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual bool BuyIAPProduct(std::string_view productName, float priceValue, std::string_view isoCurrencyCode,
                               bool isConsumable, std::string_view receiptPurchaseData, std::string_view signature) = 0;
    virtual void Continue(int price) = 0;
    virtual void UseItem(std::string_view productName) = 0;
    virtual void BuyCharacter(std::string_view productName) = 0;
    virtual void Progress(std::string_view progressStatus, std::string_view challengeType, int userLevel, int percent) = 0;
    virtual void AdRewardVideoShow(std::string_view placement, std::string_view rewardType) = 0;
    virtual void AdRewardVideoClick(std::string_view placement, std::string_view rewardType) = 0;
    virtual void AdInterstitialShow(std::string_view placement) = 0;
    virtual void AdInterstitialClick(std::string_view placement) = 0;
    virtual void AdBannerShow(std::string_view placement) = 0;
    virtual void AdBannerClick(std::string_view placement) = 0;
    virtual void AdMRecShow(std::string_view placement) = 0;
    virtual void AdMRecClick(std::string_view placement) = 0;
    virtual void AdNativeShow(std::string_view placement) = 0;
    virtual void AdNativeClick(std::string_view placement) = 0;
    virtual void AdAppWallShow(std::string_view placement) = 0;
    virtual void AdAppWallClick(std::string_view placement) = 0;
    virtual void AdCrossPromoClick(std::string_view crossPromoType) = 0;
    // Reports a visit by site name; KSAnalyticsBackend logs the name and opens nothing.
    virtual void OpenUrl(std::string_view siteName) = 0;
    virtual void LaunchWithLocalNotification() = 0;
    virtual void LaunchWithRemoteNotification() = 0;
    virtual void Share(std::string_view shareType) = 0;
};

class KSAnalyticsBackend : public KSAnalytics {
public:
    // Starts as UnavailableOther, so it reads as not ready until Enable has run a check. Enable
    // overwrites it, and does so again from its repair callback if the first check fails. Disable
    // leaves it alone, so Available does not mean that collection is on.
    hl::AnalyticsDependencyStatus dependencyStatus = hl::AnalyticsDependencyStatus::UnavailableOther;

    void Enable() override;
    void Disable() override;
    bool BuyIAPProduct(std::string_view productName, float priceValue, std::string_view isoCurrencyCode,
                       bool isConsumable, std::string_view receiptPurchaseData, std::string_view signature) override;
    void Continue(int price) override;
    void UseItem(std::string_view productName) override;
    void BuyCharacter(std::string_view productName) override;
    void Progress(std::string_view progressStatus, std::string_view challengeType, int userLevel, int percent) override;
    void AdRewardVideoShow(std::string_view placement, std::string_view rewardType) override;
    void AdRewardVideoClick(std::string_view placement, std::string_view rewardType) override;
    void AdInterstitialShow(std::string_view placement) override;
    void AdInterstitialClick(std::string_view placement) override;
    void AdBannerShow(std::string_view placement) override;
    void AdBannerClick(std::string_view placement) override;
    void AdMRecShow(std::string_view placement) override;
    void AdMRecClick(std::string_view placement) override;
    void AdNativeShow(std::string_view placement) override;
    void AdNativeClick(std::string_view placement) override;
    void AdAppWallShow(std::string_view placement) override;
    void AdAppWallClick(std::string_view placement) override;
    void AdCrossPromoClick(std::string_view crossPromoType) override;
    void OpenUrl(std::string_view siteName) override;
    void LaunchWithLocalNotification() override;
    void LaunchWithRemoteNotification() override;
    void Share(std::string_view shareType) override;
};

}  // namespace game
