#pragma once
// Sound effects.
#include "platform/engine.h"

namespace game {

class KSSoundFXManager : public hl::SingletonComponent<KSSoundFXManager> {
public:
    void Create();
    void PlaySoundRenewBestScore();
};

}  // namespace game
