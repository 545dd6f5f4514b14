#pragma once
// In-app purchases: coin packs and the removal of adverts.
#include "platform/engine.h"

namespace game {

class KSIAPManager : public hl::SingletonComponent<KSIAPManager> {
public:
    void Create();
};

}  // namespace game
