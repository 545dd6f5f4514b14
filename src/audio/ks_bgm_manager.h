#pragma once
// Background music.
#include "platform/engine.h"

namespace game {

class KSBGMManager : public hl::SingletonComponent<KSBGMManager> {
public:
    void Create();
};

}  // namespace game
