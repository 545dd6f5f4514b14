/*
 * Keeps one music source in step with the mute flag. Create finds or adds the source, takes the
 * stored mute choice and starts playback; later calls work on that same source and do nothing when
 * it is absent.
 */
#include "audio/ks_bgm_manager.h"

#include "data/ks_data_manager.h"

namespace game {

void KSBGMManager::Create() {
    audioSource = GetComponent<hl::AudioSource>();
    if (!audioSource) {
        // A scene without its own music source still gets the game's loop.
        audioSource = gameObject().AddComponent<hl::AudioSource>();
        audioSource->clip = hl::Resources::Load<hl::AudioClip>(DefaultClipPath);
        audioSource->loop = true;
    }
    if (!audioSource->clip) hl::LogWarning("The music {} is missing; the game plays without music.", DefaultClipPath);
    isMute = KSDataManager::Instance ? KSDataManager::Instance->GetBGMMute() : false;
    Play();
}

void KSBGMManager::Play() {
    if (isMute || !audioSource || !audioSource->clip) return;
    // A paused clip resumes from where it stopped, while a stopped one starts afresh; a call
    // during playback changes nothing.
    if (audioSource->isPaused()) {
        audioSource->UnPause();
    } else if (!audioSource->isPlaying()) {
        audioSource->Play();
    }
}

void KSBGMManager::Pause() {
    if (audioSource) audioSource->Pause();
}

void KSBGMManager::SetMute(bool mute) {
    isMute = mute;
    if (mute) {
        Pause();
    } else {
        Play();
    }
}

HL_REGISTER_COMPONENT(KSBGMManager);

}  // namespace game
