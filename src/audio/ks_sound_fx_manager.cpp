#include "audio/ks_sound_fx_manager.h"

namespace game {

// The sounds come with the audio issue.
void KSSoundFXManager::Create() {}
void KSSoundFXManager::PlaySoundRenewBestScore() {}

HL_REGISTER_COMPONENT(KSSoundFXManager);

}  // namespace game
