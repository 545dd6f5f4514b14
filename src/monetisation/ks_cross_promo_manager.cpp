#include "monetisation/ks_cross_promo_manager.h"

namespace game {

// The sibling-game list comes with the cross promotion's issue.
void KSCrossPromoManager::Create() {}

HL_REGISTER_COMPONENT(KSCrossPromoManager);

}  // namespace game
