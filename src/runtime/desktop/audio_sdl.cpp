/*
 * Plays the game's sounds through SDL_mixer, with a looping clip on the mixer's single music
 * stream and other clips on a fixed set of channels. The device normally opens on a helper thread,
 * and Poll (or Init) joins that thread and lets Finish set up the backend's state on the caller's
 * thread. Until then the latest looping request waits in waiting_, which Finish starts once the
 * mixer is up. Mixer functions are reached through a table filled at run time, so the table must
 * load before any call. If no real device opens, SDL's dummy driver stands in.
 */
#include "runtime/desktop/audio_sdl.h"

#include <cmath>
#include <system_error>

#include <dlfcn.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/engine/log.h"

namespace hl {

namespace {
constexpr int kChannels = 32;
constexpr int kFrequency = 44100;
constexpr int kBufferFrames = 1024;

// The clamp matters at both ends: the mixer takes a negative volume as a query and changes
// nothing. With a maximum of 128, 0.5 gives 64 and 1.7 gives 128.
int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// SDL_mixer and the codec libraries behind it load when sound first opens, not with the program: a
// headless run never pays for them.
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

struct MixerApi {
// The call list is expanded twice: here into one null pointer per function, typed from the
// header's declaration, and in LoadMixer into the symbol lookups. A new mixer call only has to be
// added to the list. decltype doesn't evaluate its operand, so the program needs no link to the
// library.
#define HL_MIXER_CALL(name) decltype(&::Mix_##name) name = nullptr;
#define HL_MIXER_CALLS                                                                                      \
    HL_MIXER_CALL(OpenAudio) HL_MIXER_CALL(CloseAudio) HL_MIXER_CALL(Init) HL_MIXER_CALL(Quit)              \
    HL_MIXER_CALL(AllocateChannels) HL_MIXER_CALL(LoadWAV_RW) HL_MIXER_CALL(LoadMUS) HL_MIXER_CALL(FreeChunk) \
    HL_MIXER_CALL(FreeMusic) HL_MIXER_CALL(PlayChannelTimed) HL_MIXER_CALL(PlayMusic)                      \
    HL_MIXER_CALL(HaltChannel) HL_MIXER_CALL(HaltMusic) HL_MIXER_CALL(Pause) HL_MIXER_CALL(Resume)         \
    HL_MIXER_CALL(Paused) HL_MIXER_CALL(Playing) HL_MIXER_CALL(PauseMusic) HL_MIXER_CALL(ResumeMusic)      \
    HL_MIXER_CALL(PausedMusic) HL_MIXER_CALL(PlayingMusic) HL_MIXER_CALL(Volume) HL_MIXER_CALL(VolumeMusic)
    HL_MIXER_CALLS
#undef HL_MIXER_CALL
    bool loaded = false;
    // The loader's error, or the last function found missing; empty when everything loaded.
    std::string failure;
};

MixerApi LoadMixer() {
    MixerApi api;
    // Kept loaded for the run: the mixer's threads may outlive any one backend's close.
    void* lib = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        api.failure = why ? why : kMixerLibrary;
        return api;
    }
    bool all = true;
// A missing function doesn't end the lookups, but a single one leaves `loaded` false, so a partly
// filled table is never used.
#define HL_MIXER_CALL(name)                                                                 \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(lib, "Mix_" #name));              \
    if (!api.name) {                                                                        \
        all = false;                                                                        \
        api.failure = std::string(kMixerLibrary) + " has no Mix_" #name;                    \
    }
    HL_MIXER_CALLS
#undef HL_MIXER_CALL
#undef HL_MIXER_CALLS
    api.loaded = all;
    return api;
}

// Loaded once, on whichever thread opens sound first; read only after that (the open's result is
// handed over through the helper's join).
const MixerApi& Mixer() {
    // A failed load is kept as well: later opens see the same failure and don't try the library
    // again.
    static const MixerApi api = LoadMixer();
    return api;
}
}  // namespace

SdlAudioBackend::~SdlAudioBackend() { Shutdown(); }

// Each failing path leaves its reason in SDL's error text, which the callers read. It touches no
// members, so it can run on the helper thread.
bool SdlAudioBackend::OpenMixer() {
    if (!Mixer().loaded) {
        SDL_SetError("SDL_mixer cannot load: %s", Mixer().failure.c_str());
        return false;
    }
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mixer().OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kBufferFrames) != 0) {
        // Also needed for the fallback: SDL reads SDL_AUDIODRIVER when the subsystem starts, so
        // Finish's switch to the dummy driver works only if the next OpenMixer starts it afresh.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);  // waits for the driver's threads: ~100 ms on some
        return false;
    }
    Mixer().Init(MIX_INIT_OGG);
    // Must match the size Finish gives channels_, which is indexed by the mixer's channel numbers.
    Mixer().AllocateChannels(kChannels);
    return true;
}

SdlAudioBackend::Opening SdlAudioBackend::OpenDevice() {
    Opening result;
    result.opened = OpenMixer();
    if (!result.opened) result.failure = SDL_GetError();  // SDL's errors are per thread
    return result;
}

// The blocking way to open: if a helper is already at work, it waits for that result and doesn't
// open a second time.
bool SdlAudioBackend::Init() {
    if (open_) return true;
    if (opening()) {
        helper_.join();
        return Finish(helperResult_);
    }
    return Finish(OpenDevice());
}

void SdlAudioBackend::OpenInBackground() {
    if (open_ || opening()) return;
    // Cleared before the thread starts, or Poll could take a flag left from an earlier open for
    // this one's.
    helperDone_.store(false, std::memory_order_relaxed);
    helper_ = std::thread([this] {
        // The result is written before the release store; Poll's acquire load pairs with it.
        helperResult_ = OpenDevice();
        helperDone_.store(true, std::memory_order_release);
    });
}

// True means open or still opening, so the caller should keep the backend; false means no open is
// under way or it failed for good.
bool SdlAudioBackend::Poll() {
    if (open_) return true;
    if (!opening()) return false;
    if (!helperDone_.load(std::memory_order_acquire)) return true;
    helper_.join();
    return Finish(helperResult_);
}

bool SdlAudioBackend::Finish(const Opening& result) {
    // The dummy driver is no help here, as it too would be played through the missing library.
    if (!result.opened && !Mixer().loaded) {
        LogError("Sound cannot start ({}); running silently.", result.failure);
        waiting_ = {};
        return false;
    }
    if (!result.opened) {
        // No sound card (or no driver): the game runs on, silently. The dummy driver opens at once.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!OpenMixer()) {
            LogError("Sound cannot start ({}); running silently.", SDL_GetError());
            waiting_ = {};
            return false;
        }
        // Static, so the warning appears once per process even if several backends are opened.
        static bool told = false;
        if (!told) {
            LogWarning("No sound device; running silently. ({})", result.failure);
            told = true;
        }
        silent_ = true;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "";
    if (driver_ == "dummy") silent_ = true;
    channels_.assign(kChannels, {});
    open_ = true;
    if (waiting_.source) {
        const WaitingMusic w = waiting_;
        waiting_ = {};
        if (Mix_Music* music = Music(w.file); music && Mixer().PlayMusic(music, -1) == 0) {
            Mixer().VolumeMusic(MixVolume(w.volume));
            // Music asked for and then paused during the open is started first and paused at once,
            // so a later UnPause finds paused music to resume.
            if (w.paused) Mixer().PauseMusic();
            musicOwner_ = w.source;
        }
    }
    return true;
}

void SdlAudioBackend::Shutdown() {
    if (opening()) {
        helper_.join();  // a device still opening is closed like an open one
        // Finish never ran for this device, so open_ is set here to let the teardown below close
        // it.
        if (helperResult_.opened) open_ = true;
    }
    waiting_ = {};
    if (!open_) return;
    Mixer().HaltMusic();
    Mixer().HaltChannel(-1);
    // Playback was halted first, so nothing being freed is still in use. Entries for files that
    // failed to decode are null, which the mixer's free functions ignore.
    for (auto& [file, chunk] : chunks_) Mixer().FreeChunk(chunk);
    for (auto& [file, music] : music_) Mixer().FreeMusic(music);
    chunks_.clear();
    music_.clear();
    channels_.clear();
    musicOwner_ = nullptr;
    Mixer().CloseAudio();
    Mixer().Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

Mix_Chunk* SdlAudioBackend::Chunk(const AudioClip& clip) {
    if (auto it = chunks_.find(clip.filePath); it != chunks_.end()) return it->second;
    // The final 1 makes the mixer close the file stream itself, whether or not decoding works.
    Mix_Chunk* chunk = Mixer().LoadWAV_RW(SDL_RWFromFile(clip.filePath.c_str(), "rb"), 1);
    if (!chunk) LogError("Cannot decode the sound {}: {}", clip.filePath, SDL_GetError());
    chunks_[clip.filePath] = chunk;  // a failure is remembered, so it is logged once
    return chunk;
}

Mix_Music* SdlAudioBackend::Music(const std::string& file) {
    if (auto it = music_.find(file); it != music_.end()) return it->second;
    Mix_Music* music = Mixer().LoadMUS(file.c_str());
    if (!music) LogError("Cannot decode the music {}: {}", file, SDL_GetError());
    music_[file] = music;
    return music;
}

// A channel's entry stays after its sound ends, so the mixer is asked too. A paused channel still
// counts as playing there, which lets UnPause find it.
int SdlAudioBackend::MainChannel(const AudioSource& source) const {
    for (std::size_t c = 0; c < channels_.size(); ++c)
        if (channels_[c].source == &source && channels_[c].main && Mixer().Playing(static_cast<int>(c)))
            return static_cast<int>(c);
    return -1;
}

// Ends the source's music or main clip but leaves its one-shots sounding, unlike Stop.
void SdlAudioBackend::StopMain(const AudioSource& source) {
    if (musicOwner_ == &source) {
        Mixer().HaltMusic();
        musicOwner_ = nullptr;
    }
    const int ch = MainChannel(source);
    if (ch >= 0) {
        Mixer().HaltChannel(ch);
        channels_[static_cast<std::size_t>(ch)] = {};
    }
}

void SdlAudioBackend::Play(AudioSource& source, const AudioClip& clip, bool loop, float volume) {
    if (!open_) {
        // Only looping clips wait for the device, and a newer one replaces an older. A non-looping
        // clip is dropped, but it still cancels the same source's waiting music, as StopMain would
        // on an open device.
        if (loop && opening()) waiting_ = {&source, clip.filePath, volume, false};
        else if (Waiting(source)) waiting_ = {};
        return;
    }
    StopMain(source);
    if (loop) {
        Mix_Music* music = Music(clip.filePath);
        if (!music) return;
        if (musicOwner_ && musicOwner_ != &source) LogInfo("A second looping source takes over the music.");
        if (Mixer().PlayMusic(music, -1) != 0) {
            LogError("Cannot play the music {}: {}", clip.filePath, SDL_GetError());
            return;
        }
        Mixer().VolumeMusic(MixVolume(volume));
        musicOwner_ = &source;
        return;
    }
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    // First free channel, no repeats, no time limit.
    const int ch = Mixer().PlayChannelTimed(-1, chunk, 0, -1);
    if (ch < 0) {
        if (!warnedBusy_) LogWarning("Every sound channel is busy; a sound was skipped.");
        warnedBusy_ = true;
        return;
    }
    // Set on every play, because a channel keeps the volume of the sound it carried before.
    Mixer().Volume(ch, MixVolume(volume));
    channels_[static_cast<std::size_t>(ch)] = {&source, true};
}

// One-shots play on; only the music and the main clip pause.
void SdlAudioBackend::Pause(AudioSource& source) {
    if (!open_) {
        if (Waiting(source)) waiting_.paused = true;
        return;
    }
    if (musicOwner_ == &source) Mixer().PauseMusic();
    const int ch = MainChannel(source);
    if (ch >= 0) Mixer().Pause(ch);
}

void SdlAudioBackend::UnPause(AudioSource& source) {
    if (!open_) {
        if (Waiting(source)) waiting_.paused = false;
        return;
    }
    if (musicOwner_ == &source && Mixer().PausedMusic()) Mixer().ResumeMusic();
    const int ch = MainChannel(source);
    if (ch >= 0 && Mixer().Paused(ch)) Mixer().Resume(ch);
}

void SdlAudioBackend::Stop(AudioSource& source) {
    if (!open_) {
        if (Waiting(source)) waiting_ = {};
        return;
    }
    if (musicOwner_ == &source) {
        Mixer().HaltMusic();
        musicOwner_ = nullptr;
    }
    // Covers one-shots as well, and clears entries whose sound has already ended.
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        if (channels_[c].source != &source) continue;
        if (Mixer().Playing(static_cast<int>(c))) Mixer().HaltChannel(static_cast<int>(c));
        channels_[c] = {};
    }
}

void SdlAudioBackend::PlayOneShot(AudioSource& source, const AudioClip& clip, float volume) {
    if (!open_) return;
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    const int ch = Mixer().PlayChannelTimed(-1, chunk, 0, -1);
    if (ch < 0) {
        if (!warnedBusy_) LogWarning("Every sound channel is busy; a sound was skipped.");
        warnedBusy_ = true;
        return;
    }
    Mixer().Volume(ch, MixVolume(volume));
    // Marked as not main, so one-shots can overlap and later Play, Pause and SetVolume calls on
    // the source pass them by.
    channels_[static_cast<std::size_t>(ch)] = {&source, false};
}

void SdlAudioBackend::SetVolume(AudioSource& source, float volume) {
    if (!open_) {
        if (Waiting(source)) waiting_.volume = volume;
        return;
    }
    if (musicOwner_ == &source) Mixer().VolumeMusic(MixVolume(volume));
    const int ch = MainChannel(source);
    if (ch >= 0) Mixer().Volume(ch, MixVolume(volume));
}

// Counts one-shots too, unlike IsPaused. While the device is opening, waiting music that isn't
// paused is reported as playing.
bool SdlAudioBackend::IsPlaying(const AudioSource& source) const {
    if (!open_) return Waiting(source) && !waiting_.paused;
    if (musicOwner_ == &source && Mixer().PlayingMusic() && !Mixer().PausedMusic()) return true;
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const int ch = static_cast<int>(c);
        if (channels_[c].source == &source && Mixer().Playing(ch) && !Mixer().Paused(ch)) return true;
    }
    return false;
}

bool SdlAudioBackend::IsPaused(const AudioSource& source) const {
    if (!open_) return Waiting(source) && waiting_.paused;
    if (musicOwner_ == &source && Mixer().PausedMusic()) return true;
    const int ch = MainChannel(source);
    return ch >= 0 && Mixer().Paused(ch);
}

// Stop drops every pointer kept to the source (waiting_, musicOwner_, channels_), so a later
// source at the same address is not mistaken for it.
void SdlAudioBackend::Release(AudioSource& source) { Stop(source); }

namespace {
SdlAudioBackend* installed = nullptr;  // the backend InstallSdlAudio put in, while it is current
}  // namespace

// True means the backend is in place, not that sound works: a background open can still fail, and
// PollSdlAudio then deals with it.
bool InstallSdlAudio() {
    auto backend = std::make_unique<SdlAudioBackend>();
    try {
        backend->OpenInBackground();
    } catch (const std::system_error& e) {
        LogWarning("Sound cannot open in the background ({}); opening it now.", e.what());
        if (!backend->Init()) return false;
    }
    // Taken before the move, which leaves `backend` empty.
    installed = backend.get();
    AudioBackend::Install(std::move(backend));
    return true;
}

void PollSdlAudio() {
    // The order of the tests matters: `installed` is dereferenced only after it is known to be the
    // current backend. Needs calling repeatedly until the device is open.
    if (!installed || &AudioBackend::Current() != installed || installed->open() || installed->Poll()) return;
    installed = nullptr;
    AudioBackend::Install(nullptr);  // sound cannot start: the silent backend keeps the sources' timing
}

void ShutdownSdlAudio() {
    installed = nullptr;
    AudioBackend::Install(nullptr);
}

}  // namespace hl
