#pragma once
// The play world's root, the wave rhythm of a run, and the holder of the character.
#include "platform/engine.h"
#include "world/ks_play_manager.h"
#include "world/ks_td_character.h"

namespace game {

class KSTDUserContainer : public hl::SingletonComponent<KSTDUserContainer> {
public:
    void Create();
    void OnBeganHideSplash();
    void StartHomeBeginState();
    void StartPlayBeginState();
    void StartPlayDeadBeginState();
    void StartPlayEndState();
    void StartResultBeginState();
    void TapLeft();
    void TapRight();
    KSTDCharacter* character() const { return character_; }

    hl::GameObject* characterObj = nullptr;

private:
    bool TapsReachCharacter() const;
    KSTDCharacter* character_ = nullptr;
};

class KSTDContainer : public hl::SingletonComponent<KSTDContainer> {
public:
    void Bind(hl::FieldBinder& f) override;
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
    void StartPlayWaveBeginState();
    void StartPlayWaveEndState();

    hl::Transform* groundTrans = nullptr;
    static inline float GoundWidth = 10.0f;
    bool isCreated() const { return created_; }

private:
    bool created_ = false;
};

// Wave number of the current run, 1 when no play manager is there.
int CurrentWave();

}  // namespace game
