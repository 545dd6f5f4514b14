#include "world/ks_play_manager.h"

namespace game {

// Waves come with the play world's issue; until then the handlers are empty.
void KSPlayManager::Create() {}
void KSPlayManager::StartHomeBeginState() {}
void KSPlayManager::StartPlayBeginState() {}
void KSPlayManager::StartPlayState() {}
void KSPlayManager::StartPlayDeadBeginState() {}
void KSPlayManager::StartPlayWaveBeginState() {}
void KSPlayManager::StartPlayWaveEndState() {}

HL_REGISTER_COMPONENT(KSPlayManager);

}  // namespace game
