#pragma once
// Audio sources on scene objects, and the backend that plays them (SDL_mixer on the desktop; a silent
// backend that keeps time headless and in tests). Clips load from "Audio/..." (.wav, .ogg).
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/function.h"
#include "platform/engine/object.h"
#include "platform/engine/resources.h"

namespace hl {

class AudioSource;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // The source's own clip from the start (replacing what it played before).
    virtual void Play(AudioSource& source, const AudioClip& clip, bool loop, float volume) = 0;
    virtual void Pause(AudioSource& source) = 0;
    // Carries on where Pause left off; nothing when the source was not paused.
    virtual void UnPause(AudioSource& source) = 0;
    // Ends the clip and every one-shot of the source.
    virtual void Stop(AudioSource& source) = 0;
    virtual void PlayOneShot(AudioSource& source, const AudioClip& clip, float volume) = 0;
    // Volume of the source's own clip (0 when muted); one-shots keep the volume they started with.
    virtual void SetVolume(AudioSource& source, float volume) = 0;
    // The own clip playing (not paused), or a one-shot still sounding.
    virtual bool IsPlaying(const AudioSource& source) const = 0;
    virtual bool IsPaused(const AudioSource& source) const = 0;
    // The source is going away: forget it.
    virtual void Release(AudioSource& source) = 0;

    // The installed backend; the silent one until a runtime installs another.
    static AudioBackend& Current();
    // Takes over from the installed backend; nullptr puts the silent backend back.
    static void Install(std::unique_ptr<AudioBackend> backend);
};

// Plays nothing but keeps each source's state and timing, so game logic that asks whether a sound
// is playing behaves as with a sound card. Time is the engine's unscaled time unless a clock is given.
class NullAudioBackend : public AudioBackend {
public:
    using Clock = Function<double()>;
    NullAudioBackend();
    explicit NullAudioBackend(Clock clock);

    void Play(AudioSource& source, const AudioClip& clip, bool loop, float volume) override;
    void Pause(AudioSource& source) override;
    void UnPause(AudioSource& source) override;
    void Stop(AudioSource& source) override;
    void PlayOneShot(AudioSource& source, const AudioClip& clip, float volume) override;
    void SetVolume(AudioSource& source, float volume) override;
    bool IsPlaying(const AudioSource& source) const override;
    bool IsPaused(const AudioSource& source) const override;
    void Release(AudioSource& source) override;

    // Seconds into the source's own clip (looping wraps), for tests and tools.
    double PlaybackPosition(const AudioSource& source) const;
    int SoundingOneShots(const AudioSource& source) const;
    float Volume(const AudioSource& source) const;

private:
    struct Voice {
        float length = 0;
        bool loop = false;
        bool playing = false;
        bool paused = false;
        double startedAt = 0;  // clock time that corresponds to position 0
        double pausedAt = 0;   // position when paused
        float volume = 1;
        std::vector<double> oneShotEnds;
    };
    double Now() const;
    double Position(const Voice& v, double now) const;

    Clock clock_;
    std::unordered_map<const AudioSource*, Voice> voices_;
};

class AudioSource : public Component {
public:
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1.0f;
    bool mute = false;  // plays on, unheard
    bool playOnAwake = false;

    void Play();
    void Pause();
    void UnPause();
    // Ends the clip and cuts the one-shots in progress.
    void Stop();
    // Overlapping plays of a clip at volume × volumeScale; traced as "sound".
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    bool isPlaying() const;
    bool isPaused() const;
    // Pushes volume or mute changes to the backend at once (otherwise picked up on the next Update).
    void ApplyVolume();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Bind(FieldBinder& fields) override;

private:
    float EffectiveVolume() const { return mute ? 0.0f : std::max(0.0f, volume); }
    float appliedVolume_ = -1.0f;
};

// Reads the clip's length, rate and channels from a WAV or Ogg Vorbis file's headers; nullptr with a
// log line when the file is missing or not a sound.
std::shared_ptr<AudioClip> LoadAudioClip(const std::string& filePath);
// The loader for Resources::Load<AudioClip>; registered on first use of audio, idempotent.
void RegisterAudioClipLoader();

}  // namespace hl
