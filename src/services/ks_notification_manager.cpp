#include "services/ks_notification_manager.h"

namespace game {

// Scheduling comes with the daily rewards' issue.
void KSNotificationManager::Create() {}

HL_REGISTER_COMPONENT(KSNotificationManager);

}  // namespace game
