#pragma once
// The play world: the shaft, the character, obstacles, walls and coins. It passes the state
// broadcasts on to its children.
#include "platform/engine.h"

namespace game {

class KSTDContainer : public hl::SingletonComponent<KSTDContainer> {
public:
    void Create();
    void OnBeganHideSplash();
    void StartHomeBeginState();
    void StartHomeEndState();
    void StartPlayBeginState();
    void StartPlayDeadBeginState();
    void StartPlayEndState();
    void StartResultBeginState();
    void StartResultState();
    void StartResultEndState();
    // Called by the play manager.
    void StartPlayWaveBeginState();
    void StartPlayWaveEndState();
};

}  // namespace game
