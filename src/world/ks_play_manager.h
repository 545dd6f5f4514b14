#pragma once
// The wave rhythm of a run.
#include "platform/engine.h"

namespace game {

class KSPlayManager : public hl::SingletonComponent<KSPlayManager> {
public:
    int wave = 1;

    void Create();
    void StartHomeBeginState();
    void StartPlayBeginState();
    void StartPlayState();
    void StartPlayDeadBeginState();
    void StartPlayWaveBeginState();
    void StartPlayWaveEndState();
};

}  // namespace game
