#pragma once
// Audio sources on SDL_mixer: the looping clip of a source on the music stream (pause resumes where it
// stopped), everything else on mixer channels. With no sound device it runs on the dummy driver, silently.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace hl {

class SdlAudioBackend : public AudioBackend {
public:
    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;

    // Opens the sound device, or the dummy driver when there is none (logged once). False only when
    // even that fails; the caller keeps the silent backend then.
    bool Init();
    void Shutdown();
    bool silent() const { return silent_; }
    const std::string& driver() const { return driver_; }

    void Play(AudioSource& source, const AudioClip& clip, bool loop, float volume) override;
    void Pause(AudioSource& source) override;
    void UnPause(AudioSource& source) override;
    void Stop(AudioSource& source) override;
    void PlayOneShot(AudioSource& source, const AudioClip& clip, float volume) override;
    void SetVolume(AudioSource& source, float volume) override;
    bool IsPlaying(const AudioSource& source) const override;
    bool IsPaused(const AudioSource& source) const override;
    void Release(AudioSource& source) override;

private:
    struct ChannelUse {
        const AudioSource* source = nullptr;
        bool main = false;  // the source's own clip rather than a one-shot
    };
    bool OpenMixer();
    Mix_Chunk* Chunk(const AudioClip& clip);
    Mix_Music* Music(const AudioClip& clip);
    int MainChannel(const AudioSource& source) const;
    void StopMain(const AudioSource& source);

    bool open_ = false;
    bool silent_ = false;
    bool warnedBusy_ = false;
    std::string driver_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_map<std::string, Mix_Music*> music_;
    std::vector<ChannelUse> channels_;
    const AudioSource* musicOwner_ = nullptr;
};

// Opens SDL audio and installs it as the current backend; the silent backend stays when it cannot.
bool InstallSdlAudio();
// Closes SDL audio and puts the silent backend back; call before SDL_Quit.
void ShutdownSdlAudio();

}  // namespace hl
