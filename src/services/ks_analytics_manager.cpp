#include "services/ks_analytics_manager.h"

namespace game {

// The back-ends and the other events come with the analytics issue.
void KSAnalyticsManager::Create() {}
void KSAnalyticsManager::Enable() {}
void KSAnalyticsManager::Disable() {}
void KSAnalyticsManager::Continue(int) {}
void KSAnalyticsManager::Share(std::string_view) {}

HL_REGISTER_COMPONENT(KSAnalyticsManager);

}  // namespace game
