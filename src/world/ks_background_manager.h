#pragma once
// Background records for the sky and the shaft.
#include "platform/engine.h"

namespace game {

class KSBackgroundManager : public hl::SingletonComponent<KSBackgroundManager> {
public:
    void Create() {}
};

}  // namespace game
