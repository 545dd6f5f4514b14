#include "audio/ks_bgm_manager.h"

namespace game {

// The music comes with the audio issue.
void KSBGMManager::Create() {}

HL_REGISTER_COMPONENT(KSBGMManager);

}  // namespace game
