#include "services/ks_analytics_manager.h"

#include <string>

namespace game {

// The back-ends and the other events come with the analytics issue; until then the events that other
// subsystems raise reach the trace with their names and parameters.
void KSAnalyticsManager::Create() {}
void KSAnalyticsManager::Enable() {}
void KSAnalyticsManager::Disable() {}
void KSAnalyticsManager::Continue(int) {}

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

HL_REGISTER_COMPONENT(KSAnalyticsManager);

}  // namespace game
