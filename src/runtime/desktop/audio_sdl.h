#pragma once
// Audio sources on SDL_mixer: the looping clip of a source on the music stream (pause resumes where it
// stopped), everything else on mixer channels. With no sound device it runs on the dummy driver, silently.
// The device may open on a helper thread (OpenInBackground) so the first frame does not wait for it:
// until it is open, one-shots are not heard and the latest looping clip waits to start (its pause, volume
// and stop are kept). Only the helper touches SDL audio while it runs; everything else stays on the
// main thread, which picks the result up in Poll.
#include <atomic>
#include <string>
#include <thread>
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
    // Starts opening the device on a helper thread; Poll finishes the job once it is done.
    void OpenInBackground();
    // Once the helper is done: takes its result (the dummy driver when the device failed), starts the
    // looping clip that waited. False when sound cannot start at all. Cheap while the helper runs.
    bool Poll();
    bool opening() const { return helper_.joinable(); }
    bool open() const { return open_; }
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
    // What the helper thread found, read by the main thread after it is joined.
    struct Opening {
        bool opened = false;
        std::string failure;  // SDL's reason when the device did not open
    };
    // A looping clip asked for while the device was opening.
    struct WaitingMusic {
        const AudioSource* source = nullptr;
        std::string file;
        float volume = 1.0f;
        bool paused = false;
    };
    static bool OpenMixer();
    static Opening OpenDevice();
    bool Finish(const Opening& result);
    Mix_Chunk* Chunk(const AudioClip& clip);
    Mix_Music* Music(const std::string& file);
    bool Waiting(const AudioSource& source) const { return waiting_.source == &source; }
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
    std::thread helper_;
    std::atomic<bool> helperDone_{false};
    Opening helperResult_;
    WaitingMusic waiting_;
};

// Installs SDL audio as the current backend and starts opening the device on a helper thread; call
// PollSdlAudio each frame. False (the silent backend stays) only when the helper cannot start.
bool InstallSdlAudio();
// Finishes opening once the helper is done; puts the silent backend back when sound cannot start.
void PollSdlAudio();
// Closes SDL audio and puts the silent backend back; call before SDL_Quit.
void ShutdownSdlAudio();

}  // namespace hl
