/*
 * Turns the game's analytics calls into named events with typed parameters for the current
 * analytics service. Event methods build their parameters and pass them as a fixed-size array
 * through Log or LogPlacement to LogEvent; Progress goes there directly because it also carries
 * trace-only data. Enable and Disable switch collection at the service, and no event method checks
 * that switch or dependencyStatus itself.
 */
#include "services/ks_analytics.h"

#include <array>
#include <string>

#include "platform/engine/log.h"

namespace game {

namespace {

constexpr std::string_view Absent = "None";

// Keeps an empty value visible in the event: Text("Currency", "") yields Currency with "None",
// while other text is copied unchanged. The copy also frees the parameter from the lifetime of the
// caller's string_view.
std::string OrNone(std::string_view s) { return std::string(s.empty() ? Absent : s); }

hl::AnalyticsParameter Text(std::string_view name, std::string_view value) { return {std::string(name), OrNone(value)}; }

template <std::size_t N>
void Log(std::string_view event, std::array<hl::AnalyticsParameter, N> params) {
    hl::Analytics::LogEvent(event, params);
}

void LogPlacement(std::string_view event, std::string_view placement) { Log(event, std::array{Text("Placement", placement)}); }

}  // namespace

// Collection may still be off when this returns: if the dependencies are not available at once,
// the decision moves to the repair callback.
void KSAnalyticsBackend::Enable() {
    hl::AnalyticsSdk& sdk = hl::Analytics::Current();
    dependencyStatus = sdk.CheckDependencies();
    if (dependencyStatus == hl::AnalyticsDependencyStatus::Available) {
        sdk.SetAnalyticsCollectionEnabled(true);
        return;
    }
    // The callback captures this and writes dependencyStatus, so the back-end must still exist
    // when it runs. The check is repeated because a finished repair does not by itself mean
    // Available; any other status logs an error and leaves collection as it was.
    sdk.FixDependenciesAsync([this] {
        hl::AnalyticsSdk& service = hl::Analytics::Current();
        dependencyStatus = service.CheckDependencies();
        if (dependencyStatus == hl::AnalyticsDependencyStatus::Available)
            service.SetAnalyticsCollectionEnabled(true);
        else
            hl::LogError("Could not resolve all analytics service dependencies: {}", hl::ToString(dependencyStatus));
    });
}

void KSAnalyticsBackend::Disable() { hl::Analytics::Current().SetAnalyticsCollectionEnabled(false); }

// Returns true unconditionally, which lets the manager's loop go on to the next back-end. The
// consumable flag, receipt and signature do not enter the event.
bool KSAnalyticsBackend::BuyIAPProduct(std::string_view productName, float priceValue, std::string_view isoCurrencyCode,
                                       bool, std::string_view, std::string_view) {
    Log(hl::AnalyticsSdk::EventPurchase,
        std::array{Text("Product", productName), hl::AnalyticsParameter{"Price", static_cast<double>(priceValue)},
                   Text("Currency", isoCurrencyCode)});
    return true;
}

void KSAnalyticsBackend::Continue(int price) {
    Log("Continue", std::array{hl::AnalyticsParameter{"price", static_cast<std::int64_t>(price)}});
}

void KSAnalyticsBackend::UseItem(std::string_view productName) {
    // An empty name drops the event here, where Text alone would have sent "None".
    if (!productName.empty()) Log("Item", std::array{Text("Use", productName)});
}

void KSAnalyticsBackend::BuyCharacter(std::string_view productName) {
    if (!productName.empty()) Log("Buy", std::array{Text("Product", productName)});
}

// The status and percent are not sent (a start and a completion look alike to the service); the trace
// keeps the status so runs can be told apart.
void KSAnalyticsBackend::Progress(std::string_view progressStatus, std::string_view challengeType, int userLevel, int) {
    const std::array params{Text("ChallengeType", challengeType),
                            hl::AnalyticsParameter{"UserLevel", static_cast<std::int64_t>(userLevel)}};
    // Kept apart from params so that it reaches the trace alone: Progress("Start", "Daily", 3, 0)
    // has the parameters ChallengeType "Daily" and UserLevel 3, and traces status "Start".
    const std::array traced{hl::AnalyticsParameter{"status", std::string(progressStatus)}};
    hl::Analytics::LogEvent("Progress", params, traced);
}

void KSAnalyticsBackend::AdRewardVideoShow(std::string_view placement, std::string_view rewardType) {
    Log("AdRewardVideoShow", std::array{Text("Placement", placement), Text("RewardType", rewardType)});
}
void KSAnalyticsBackend::AdRewardVideoClick(std::string_view placement, std::string_view rewardType) {
    Log("AdRewardVideoClick", std::array{Text("Placement", placement), Text("RewardType", rewardType)});
}
// An empty placement does not suppress these placement-only ad events; they are logged with
// "None".
void KSAnalyticsBackend::AdInterstitialShow(std::string_view p) { LogPlacement("AdInterstitialShow", p); }
void KSAnalyticsBackend::AdInterstitialClick(std::string_view p) { LogPlacement("AdInterstitialClick", p); }
void KSAnalyticsBackend::AdBannerShow(std::string_view p) { LogPlacement("AdBannerShow", p); }
void KSAnalyticsBackend::AdBannerClick(std::string_view p) { LogPlacement("AdBannerClick", p); }
void KSAnalyticsBackend::AdMRecShow(std::string_view p) { LogPlacement("AdMRecShow", p); }
void KSAnalyticsBackend::AdMRecClick(std::string_view p) { LogPlacement("AdMRecClick", p); }
void KSAnalyticsBackend::AdNativeShow(std::string_view p) { LogPlacement("AdNativeShow", p); }
void KSAnalyticsBackend::AdNativeClick(std::string_view p) { LogPlacement("AdNativeClick", p); }
void KSAnalyticsBackend::AdAppWallShow(std::string_view p) { LogPlacement("AdAppWallShow", p); }
void KSAnalyticsBackend::AdAppWallClick(std::string_view p) { LogPlacement("AdAppWallClick", p); }

void KSAnalyticsBackend::AdCrossPromoClick(std::string_view crossPromoType) {
    Log("AdCrossPromoClick", std::array{Text("CrossPromoType", crossPromoType)});
}

void KSAnalyticsBackend::OpenUrl(std::string_view siteName) {
    if (!siteName.empty()) Log("OpenUrl", std::array{Text("Site", siteName)});
}

// Both launch kinds use the event name LaunchWith and differ in NotiType alone, so a report must
// split on that parameter.
void KSAnalyticsBackend::LaunchWithLocalNotification() { Log("LaunchWith", std::array{Text("NotiType", "Local")}); }
void KSAnalyticsBackend::LaunchWithRemoteNotification() { Log("LaunchWith", std::array{Text("NotiType", "Remote")}); }
void KSAnalyticsBackend::Share(std::string_view shareType) { Log("Share", std::array{Text("ShareType", shareType)}); }

}  // namespace game
