#pragma once
// Two challenges a day, tracked through play and paid out.
#include "platform/engine.h"

namespace game {

class KSDailyChallengeManager : public hl::SingletonComponent<KSDailyChallengeManager> {
public:
    void Create();
    void StartHomeBeginState();
    void StartPlayBeginState();
    void StartPlayEndState();
    void UpdatePlayCoin(int value);
};

}  // namespace game
