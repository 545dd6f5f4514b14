/*
 * Holds the effect clips beside the source that plays them and gives callers named methods that
 * route to PlaySoundFX with a fixed volume. Create has to run first to fill the pointers; until
 * then the source and clips are null and a call makes no sound.
 */
#pragma once
// Short effects as overlapping one-shots on one source, silenced by the player's mute setting.
#include <memory>

#include "platform/engine.h"
#include "platform/engine/audio.h"

namespace game {

class KSSoundFXManager : public hl::SingletonComponent<KSSoundFXManager> {
public:
    hl::AudioSource* audioSource = nullptr;
    bool isMute = false;

    // Shared ownership keeps a clip alive for as long as this manager holds it; null means it was
    // not loaded.
    std::shared_ptr<hl::AudioClip> uiClickWarningAudioClip;
    std::shared_ptr<hl::AudioClip> uiClickNormalAudioClip;
    std::shared_ptr<hl::AudioClip> tdJumpAudioClip;
    std::shared_ptr<hl::AudioClip> tdCharacterDeadCollisionAudioClip;
    std::shared_ptr<hl::AudioClip> tdCharacterDeadWaterAudioClip;
    std::shared_ptr<hl::AudioClip> tdSwitchAudioClip;
    std::shared_ptr<hl::AudioClip> tdCoinAudioClip;
    std::shared_ptr<hl::AudioClip> tdWaterFlushAudioClip;
    std::shared_ptr<hl::AudioClip> buyCoinAudioClip;
    std::shared_ptr<hl::AudioClip> characterUnlockAudioClip;
    std::shared_ptr<hl::AudioClip> renewBestScoreAudioClip;

    void Create();
    void PlaySoundFX(const std::shared_ptr<hl::AudioClip>& audioClip, float volume);
    // The flag lives in memory here; this call does not write the choice back to the data manager.
    void SetMute(bool mute);

    void PlaySoundUIClickWarning() { PlaySoundFX(uiClickWarningAudioClip, 1.0f); }
    void PlaySoundUIClickNormal() { PlaySoundFX(uiClickNormalAudioClip, 1.0f); }
    void PlaySoundTDJump() { PlaySoundFX(tdJumpAudioClip, 1.0f); }
    void PlaySoundTDCharacterDeadCollision() { PlaySoundFX(tdCharacterDeadCollisionAudioClip, 1.0f); }
    void PlaySoundTDCharacterDeadWater() { PlaySoundFX(tdCharacterDeadWaterAudioClip, 1.0f); }
    void PlaySoundTDSwitch() { PlaySoundFX(tdSwitchAudioClip, 1.0f); }
    void PlaySoundTDCoin() { PlaySoundFX(tdCoinAudioClip, 1.0f); }
    // Played at a fifth of the volume the other named effects use.
    void PlaySoundTDWaterFlush() { PlaySoundFX(tdWaterFlushAudioClip, 0.2f); }
    void PlaySoundBuyCoin() { PlaySoundFX(buyCoinAudioClip, 1.0f); }
    void PlaySoundCharacterUnlock() { PlaySoundFX(characterUnlockAudioClip, 1.0f); }
    void PlaySoundRenewBestScore() { PlaySoundFX(renewBestScoreAudioClip, 1.0f); }
};

// Callers that may run before the managers exist (tests, tools) go through these.
inline void PlayClickNormal() {
    // The null check on Instance covers the manager itself; a missing clip or source is handled
    // further down, in PlaySoundFX.
    if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->PlaySoundUIClickNormal();
}
inline void PlayClickWarning() {
    if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->PlaySoundUIClickWarning();
}

}  // namespace game
