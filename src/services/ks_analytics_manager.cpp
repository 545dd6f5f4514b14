#include "services/ks_analytics_manager.h"

#include <string>

namespace game {

// The back-ends and the other events come with the analytics issue; until then the events that other
// subsystems raise reach the trace with their names and parameters.
void KSAnalyticsManager::Create() {}
void KSAnalyticsManager::Enable() {}
void KSAnalyticsManager::Disable() {}
void KSAnalyticsManager::Continue(int) {}
// Until the back-ends arrive the trace records what they would be sent.
void KSAnalyticsManager::BuyCharacter(std::string_view characterName) {
    HL_TRACE("analytics", {{"name", "BuyCharacter"}, {"params", {{"characterName", std::string(characterName)}}}});
}
void KSAnalyticsManager::Share(std::string_view shareType) {
    HL_TRACE("analytics", {{"name", "Share"}, {"params", {{"type", std::string(shareType)}}}});
}

void KSAnalyticsManager::Progress(std::string_view progressStatus, std::string_view challengeType, int userLevel,
                                  int /*percent*/) {
    // The status and percent are not sent: a start and a completion look alike to the back-end.
    HL_TRACE("analytics", {{"name", "Progress"},
                           {"params", {{"ChallengeType", challengeType.empty() ? "None" : std::string(challengeType)},
                                       {"UserLevel", userLevel}}},
                           {"status", std::string(progressStatus)}});
}

void KSAnalyticsManager::LaunchWithLocalNotification() {
    HL_TRACE("analytics", {{"name", "LaunchWith"}, {"params", {{"NotiType", "Local"}}}});
}

void KSAnalyticsManager::LaunchWithRemoteNotification() {
    HL_TRACE("analytics", {{"name", "LaunchWith"}, {"params", {{"NotiType", "Remote"}}}});
}

namespace {
// Until the analytics back-ends land, advert events reach the trace only.
void TraceEvent(std::string_view name, nlohmann::json params) {
    HL_TRACE("analytics", {{"name", std::string(name)}, {"params", std::move(params)}});
}
}  // namespace

void KSAnalyticsManager::AdInterstitialShow(std::string_view placement) {
    TraceEvent("AdInterstitialShow", {{"Placement", std::string(placement)}});
}
void KSAnalyticsManager::AdInterstitialClick(std::string_view placement) {
    TraceEvent("AdInterstitialClick", {{"Placement", std::string(placement)}});
}
void KSAnalyticsManager::AdRewardVideoShow(std::string_view placement, std::string_view rewardType) {
    TraceEvent("AdRewardVideoShow", {{"Placement", std::string(placement)}, {"RewardType", std::string(rewardType)}});
}
void KSAnalyticsManager::AdRewardVideoClick(std::string_view placement, std::string_view rewardType) {
    TraceEvent("AdRewardVideoClick", {{"Placement", std::string(placement)}, {"RewardType", std::string(rewardType)}});
}
void KSAnalyticsManager::AdBannerClick(std::string_view placement) {
    TraceEvent("AdBannerClick", {{"Placement", std::string(placement)}});
}
void KSAnalyticsManager::AdMRecClick(std::string_view placement) {
    TraceEvent("AdMRecClick", {{"Placement", std::string(placement)}});
}
void KSAnalyticsManager::AdAppWallClick(std::string_view placement) {
    TraceEvent("AdAppWallClick", {{"Placement", std::string(placement)}});
}

HL_REGISTER_COMPONENT(KSAnalyticsManager);

}  // namespace game
