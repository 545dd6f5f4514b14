#include "monetisation/ks_ad_manager.h"

namespace game {

// The placement rules come with the adverts' issue; until then no advert shows.
void KSADManager::Create() {}
void KSADManager::StartHomeBeginState() {}
void KSADManager::StartHomeState() {}
void KSADManager::StartPlayBeginState() {}
void KSADManager::StartPlayEndState() {}
void KSADManager::StartResultState() {}
void KSADManager::StartResultEndState() {}
bool KSADManager::OnClickBack() { return false; }

HL_REGISTER_COMPONENT(KSADManager);

}  // namespace game
