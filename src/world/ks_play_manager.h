#pragma once
// The wave rhythm of a run: wave begin, wave end, a 0.5 s pause, the next wave.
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

private:
    hl::Routine EnuStartPlayWaveBeginState();
};

}  // namespace game
