#pragma once
// Background music: one looping clip on its own source, paused while adverts play.
#include "platform/engine.h"
#include "platform/engine/audio.h"

namespace game {

class KSBGMManager : public hl::SingletonComponent<KSBGMManager> {
public:
    static constexpr const char* DefaultClipPath = "Audio/BGM/Main";

    hl::AudioSource* audioSource = nullptr;
    bool isMute = false;

    void Create();
    void Play();
    void Pause();
    void SetMute(bool mute);
};

}  // namespace game
