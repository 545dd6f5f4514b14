#pragma once
// When adverts appear as the game moves through its states.
#include "platform/engine.h"

namespace game {

class KSADManager : public hl::SingletonComponent<KSADManager> {
public:
    void Create();
    void StartHomeBeginState();
    void StartHomeState();
    void StartPlayBeginState();
    void StartPlayEndState();
    void StartResultState();
    void StartResultEndState();
    // True when a full-screen advert takes the back key.
    bool OnClickBack();
};

}  // namespace game
