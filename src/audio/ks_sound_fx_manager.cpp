/*
 * Loads the effect clips once in Create and plays them through a single source. A clip that fails
 * to load stays null, and PlaySoundFX drops null clips, so a missing sound costs one warning at
 * start-up and silence afterwards.
 */
#include "audio/ks_sound_fx_manager.h"

#include "data/ks_data_manager.h"

namespace game {

void KSSoundFXManager::Create() {
    audioSource = GetComponent<hl::AudioSource>();
    if (!audioSource) audioSource = gameObject().AddComponent<hl::AudioSource>();
    auto load = [](const char* path) {
        auto clip = hl::Resources::Load<hl::AudioClip>(path);
        if (!clip) hl::LogWarning("The sound {} is missing; it stays silent.", path);
        return clip;
    };
    uiClickWarningAudioClip = load("Audio/FX/Buttons_04");
    uiClickNormalAudioClip = load("Audio/FX/8BIT RETRO Beep Smooth Sine (mono)");
    tdJumpAudioClip = load("Audio/FX/Walk 2 Foot 1");
    tdCharacterDeadCollisionAudioClip = load("Audio/FX/Ice Footstep 2");
    tdCharacterDeadWaterAudioClip = load("Audio/FX/WaterSplash_05");
    tdSwitchAudioClip = load("Audio/FX/Button 2");
    tdCoinAudioClip = load("Audio/FX/Tie game 3");
    tdWaterFlushAudioClip = load("Audio/FX/ToiletFlush_01");
    buyCoinAudioClip = load("Audio/FX/Coin 2");
    characterUnlockAudioClip = load("Audio/FX/MUSIC_EFFECT_Bell_Voice_Positive_06_stereo");
    renewBestScoreAudioClip = load("Audio/FX/MUSIC_EFFECT_Orchestral_Brass_Positive_09_stereo");
    // Without a data manager the effects start unmuted.
    isMute = KSDataManager::Instance ? KSDataManager::Instance->GetSoundFXMute() : false;
}

void KSSoundFXManager::PlaySoundFX(const std::shared_ptr<hl::AudioClip>& audioClip, float volume) {
    // Muting is checked at the start of a sound, so callers need not look at the setting
    // themselves.
    if (isMute || !audioSource || !audioClip) return;
    audioSource->PlayOneShot(audioClip, volume);
}

void KSSoundFXManager::SetMute(bool mute) {
    isMute = mute;
    // Effects already sounding are cut off too; unmuting does not bring them back.
    if (mute && audioSource) audioSource->Stop();
}

HL_REGISTER_COMPONENT(KSSoundFXManager);

}  // namespace game
