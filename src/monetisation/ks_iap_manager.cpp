#include "monetisation/ks_iap_manager.h"

namespace game {

// The store connection comes with the purchases' issue.
void KSIAPManager::Create() {}

HL_REGISTER_COMPONENT(KSIAPManager);

}  // namespace game
