#include "services/ks_analytics_manager.h"

namespace game {

// The back-ends and the other events come with the analytics issue.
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

HL_REGISTER_COMPONENT(KSAnalyticsManager);

}  // namespace game
