#pragma once
// The sibling games shown by the cross-promotion lure.
#include "platform/engine.h"

namespace game {

class KSCrossPromoManager : public hl::SingletonComponent<KSCrossPromoManager> {
public:
    void Create();
};

}  // namespace game
