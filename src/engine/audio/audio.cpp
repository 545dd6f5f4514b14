/*
 * Reads channels, rate and length from the headers of WAV and Ogg Vorbis files, without decoding
 * samples, and plays clips through one installed backend. An AudioSource checks that it may play,
 * works out its volume and passes the call on to whichever backend is current. The default backend
 * makes no sound: it keeps a voice per source, keyed by the source's address, and answers from a
 * clock what would be sounding now. Because of that key, a source has to be released before its
 * address can be used again.
 */
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/engine/audio.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/engine/trace.h"

namespace hl {

// ---- clip files ----

namespace {

// Reads four little-endian bytes on a machine of any byte order: 44 AC 00 00 in hex gives 44100.
// Each byte is widened before its shift, so a high top byte cannot overflow a signed int.
std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Walks the chunks from byte 12 until the data chunk, filling `clip` there; chunks of other kinds
// are stepped over. On failure `why` holds the phrase LoadAudioClip puts in its log line.
bool ReadWav(std::ifstream& in, std::uint64_t fileSize, AudioClip& clip, std::string& why) {
    unsigned char header[12];
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(header), 12) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return false;
    }
    std::uint16_t format = 0, channels = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    std::uint64_t pos = 12;
    // Requiring a whole chunk header inside the file also keeps `body` at or below fileSize, so
    // the subtraction for the data size below cannot wrap.
    while (pos + 8 <= fileSize) {
        unsigned char chunk[8];
        in.seekg(static_cast<std::streamoff>(pos));
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) break;
        const std::uint64_t size = U32(chunk + 4);
        const std::uint64_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) {
                why = "its format chunk is cut short";
                return false;
            }
            format = U16(fmt);
            channels = U16(fmt + 2);
            rate = U32(fmt + 4);
            blockAlign = U16(fmt + 12);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The length is worked out from the block size and rate, so the format has to be known
            // by now.
            if (!haveFormat) {
                why = "its data comes before its format";
                return false;
            }
            if (format != 1 && format != 3 && format != 0xFFFE) {
                why = "its sample format is not PCM";
                return false;
            }
            if (channels == 0 || rate == 0 || blockAlign == 0) {
                why = "its format gives no channels or rate";
                return false;
            }
            // Writers that stream leave the size open; the file's end is the data's end.
            const std::uint64_t bytes = std::min(size, fileSize - body);
            clip.channels = channels;
            clip.frequency = static_cast<int>(rate);
            // Whole blocks divided by the rate: 176400 bytes in blocks of 4 are 44100 blocks,
            // which at 44100 per second last 1 second. A partial block at the end is dropped by
            // the integer division.
            clip.length = static_cast<float>(static_cast<double>(bytes / blockAlign) / rate);
            return true;
        }
        pos = body + size + (size & 1);  // chunks are padded to even sizes
    }
    why = haveFormat ? "it has no data chunk" : "it has no format chunk";
    return false;
}

// Takes channels and rate from the start of the file and the length from its end, so the audio
// between is not read.
bool ReadOgg(std::ifstream& in, std::uint64_t fileSize, AudioClip& clip, std::string& why) {
    // Identification header on the first page: "\x01vorbis", version, channels, rate.
    unsigned char first[128] = {};
    in.seekg(0);
    in.read(reinterpret_cast<char*>(first), sizeof first);
    const auto got = static_cast<std::size_t>(in.gcount());
    // A file shorter than the buffer leaves the stream in a failed state, and the later seek and
    // read would then do nothing.
    in.clear();
    if (got < 28 || std::memcmp(first, "OggS", 4) != 0) {
        why = "not an Ogg file";
        return false;
    }
    // Byte 26 counts the entries of the segment table, one byte each, and the packet follows that
    // table. With 1 segment the packet starts at 28, its channel count is byte 39 and its rate
    // bytes 40 to 43, so 44 bytes must have been read.
    const std::size_t segments = first[26];
    const std::size_t packet = 27 + segments;
    if (packet + 16 > got || std::memcmp(first + packet, "\x01vorbis", 7) != 0) {
        why = "not Ogg Vorbis";
        return false;
    }
    clip.channels = first[packet + 11];
    clip.frequency = static_cast<int>(U32(first + packet + 12));
    if (clip.channels <= 0 || clip.frequency <= 0) {
        why = "its header gives no channels or rate";
        return false;
    }
    // The last page's granule position is the total sample count.
    const std::uint64_t tail = std::min<std::uint64_t>(fileSize, 65536);
    std::vector<unsigned char> buf(tail);
    in.seekg(static_cast<std::streamoff>(fileSize - tail));
    in.read(reinterpret_cast<char*>(buf.data()), static_cast<std::streamsize>(tail));
    // Searches backwards so the first match is the last page. Starting below tail - 14 keeps the
    // 14 bytes read from a match inside the buffer, and a tail under 14 bytes skips the loop.
    for (std::size_t i = tail >= 14 ? tail - 14 : 0; i-- > 0;) {
        if (std::memcmp(&buf[i], "OggS", 4) == 0) {
            std::uint64_t granule = 0;
            // The position is 8 little-endian bytes from offset 6, so the highest is taken first.
            // A value of 441000 at a rate of 44100 gives 10 seconds.
            for (int b = 7; b >= 0; --b) granule = granule << 8 | buf[i + 6 + static_cast<std::size_t>(b)];
            clip.length = static_cast<float>(static_cast<double>(granule) / clip.frequency);
            return true;
        }
    }
    why = "its last page was not found";
    return false;
}

}  // namespace

// Returns null after logging the reason, so callers get either a complete clip or none. The file
// is opened at its end so that tellg gives its size; both readers then seek to where they need to
// be.
std::shared_ptr<AudioClip> LoadAudioClip(const std::string& filePath) {
    std::ifstream in(filePath, std::ios::binary | std::ios::ate);
    if (!in) {
        LogError("Cannot open the sound {}.", filePath);
        return nullptr;
    }
    const auto fileSize = static_cast<std::uint64_t>(in.tellg());
    auto clip = std::make_shared<AudioClip>();
    clip->filePath = filePath;
    std::string why;
    // The match is on the exact lower-case ending; any other name is read as WAV.
    const bool ogg = filePath.size() >= 4 && filePath.compare(filePath.size() - 4, 4, ".ogg") == 0;
    const bool ok = ogg ? ReadOgg(in, fileSize, *clip, why) : ReadWav(in, fileSize, *clip, why);
    if (!ok) {
        LogError("Cannot read the sound {}: {}.", filePath, why);
        return nullptr;
    }
    return clip;
}

// The local static runs its initialiser once, so calling this again does not register the loader
// twice.
void RegisterAudioClipLoader() {
    static const bool registered = [] {
        Resources::RegisterLoader(typeid(AudioClip), {".wav", ".ogg"},
                                  [](const std::string& file) -> std::shared_ptr<Asset> { return LoadAudioClip(file); });
        return true;
    }();
    (void)registered;
}

namespace {
// Linked in with the audio source, so loading clips works wherever sources exist.
const bool kClipLoaderRegistered = (RegisterAudioClipLoader(), true);
}  // namespace

// ---- backends ----

namespace {
// Built on first use, so a backend is there even for calls made during static initialisation.
std::unique_ptr<AudioBackend>& Installed() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>();
    return backend;
}
}  // namespace

AudioBackend& AudioBackend::Current() { return *Installed(); }

// The backend in place before is destroyed here with its voices, so references from Current() end
// with this call. Null brings back the silent backend, and Current() thus has something to
// dereference.
void AudioBackend::Install(std::unique_ptr<AudioBackend> backend) {
    Installed() = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

// Unscaled time lets a clip run out even when the time scale is 0. Time needs a current engine, so
// without one the clock stands at 0.
NullAudioBackend::NullAudioBackend()
    : clock_([] { return Engine::HasCurrent() ? static_cast<double>(Time::unscaledTime()) : 0.0; }) {}
NullAudioBackend::NullAudioBackend(Clock clock) : clock_(std::move(clock)) {}

double NullAudioBackend::Now() const { return clock_ ? clock_() : 0.0; }

// For a clip of 3 seconds started at 10, the time 13.5 gives 0.5 when looping and 3, the clip's
// end, when not.
double NullAudioBackend::Position(const Voice& v, double now) const {
    if (v.paused) return v.pausedAt;
    if (!v.playing) return 0.0;
    const double p = now - v.startedAt;
    if (v.loop && v.length > 0) return std::fmod(p, static_cast<double>(v.length));
    return std::min(p, static_cast<double>(v.length));
}

// Restarts the source's main clip from the beginning, even when it was playing or paused.
// One-shots already sounding are left to finish.
void NullAudioBackend::Play(AudioSource& source, const AudioClip& clip, bool loop, float volume) {
    Voice& v = voices_[&source];
    v.length = clip.length;
    v.loop = loop;
    v.playing = true;
    v.paused = false;
    v.startedAt = Now();
    v.volume = volume;
}

void NullAudioBackend::Pause(AudioSource& source) {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    if (!v.playing || v.paused) return;
    const double now = Now();
    // `playing` stays true after a clip runs out, so the end has to be found from the clock.
    // Without this a finished clip would be reported as paused.
    if (!v.loop && now - v.startedAt >= v.length) {  // already over: nothing left to pause
        v.playing = false;
        return;
    }
    v.pausedAt = Position(v, now);
    v.paused = true;
}

void NullAudioBackend::UnPause(AudioSource& source) {
    auto it = voices_.find(&source);
    if (it == voices_.end() || !it->second.paused) return;
    Voice& v = it->second;
    v.paused = false;
    // Moves the start forward by the time spent paused. Started at 10 and paused at 14, pausedAt
    // is 4; resumed at 20, the start becomes 16 and the position is 4 again.
    v.startedAt = Now() - v.pausedAt;
}

// Ends the one-shots as well as the main clip. The voice itself stays, and with it the volume.
void NullAudioBackend::Stop(AudioSource& source) {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return;
    it->second.playing = false;
    it->second.paused = false;
    it->second.oneShotEnds.clear();
}

// A one-shot is kept just as the time it ends, so several can overlap on one source, and pausing
// the main clip does not hold them back.
void NullAudioBackend::PlayOneShot(AudioSource& source, const AudioClip& clip, float /*volume*/) {
    Voice& v = voices_[&source];
    const double now = Now();
    // Dropping the ended ones here keeps the list from growing over a long session.
    std::erase_if(v.oneShotEnds, [now](double end) { return end <= now; });
    v.oneShotEnds.push_back(now + clip.length);
}

void NullAudioBackend::SetVolume(AudioSource& source, float volume) {
    auto it = voices_.find(&source);
    if (it != voices_.end()) it->second.volume = volume;
}

// True while the main clip or a one-shot sounds, so a source with a paused clip can still count as
// playing.
bool NullAudioBackend::IsPlaying(const AudioSource& source) const {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return false;
    const Voice& v = it->second;
    const double now = Now();
    if (v.playing && !v.paused && (v.loop || now - v.startedAt < v.length)) return true;
    for (double end : v.oneShotEnds)
        if (end > now) return true;
    return false;
}

bool NullAudioBackend::IsPaused(const AudioSource& source) const {
    auto it = voices_.find(&source);
    return it != voices_.end() && it->second.paused;
}

// Erasing an absent key does nothing, so OnDestroy and the destructor can both call this.
void NullAudioBackend::Release(AudioSource& source) { voices_.erase(&source); }

double NullAudioBackend::PlaybackPosition(const AudioSource& source) const {
    auto it = voices_.find(&source);
    return it == voices_.end() ? 0.0 : Position(it->second, Now());
}

int NullAudioBackend::SoundingOneShots(const AudioSource& source) const {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return 0;
    const double now = Now();
    int n = 0;
    for (double end : it->second.oneShotEnds) n += end > now ? 1 : 0;
    return n;
}

float NullAudioBackend::Volume(const AudioSource& source) const {
    auto it = voices_.find(&source);
    return it == voices_.end() ? 0.0f : it->second.volume;
}

// ---- the source component ----

AudioSource::~AudioSource() { AudioBackend::Current().Release(*this); }

void AudioSource::Play() {
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        LogWarning("Cannot play a disabled audio source on {}.", gameObject().name());
        return;
    }
    // Remembered so that the next ApplyVolume does not send the same value again.
    appliedVolume_ = EffectiveVolume();
    AudioBackend::Current().Play(*this, *clip, loop, appliedVolume_);
}

void AudioSource::Pause() { AudioBackend::Current().Pause(*this); }
void AudioSource::UnPause() { AudioBackend::Current().UnPause(*this); }
void AudioSource::Stop() { AudioBackend::Current().Stop(*this); }

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        LogWarning("A one-shot without a clip was asked of {}; skipped.", gameObject().name());
        return;
    }
    if (!isActiveAndEnabled()) {
        LogWarning("Cannot play a disabled audio source on {}.", gameObject().name());
        return;
    }
    HL_TRACE("sound", {{"clip", oneShot->name()}, {"volume", volumeScale}});
    // The volume is fixed at the moment of the call. A negative scale counts as 0, and there is no
    // upper limit here.
    AudioBackend::Current().PlayOneShot(*this, *oneShot, EffectiveVolume() * std::max(0.0f, volumeScale));
}

bool AudioSource::isPlaying() const { return AudioBackend::Current().IsPlaying(*this); }
bool AudioSource::isPaused() const { return AudioBackend::Current().IsPaused(*this); }

// Runs every Update but reaches the backend only when the value differs from the last one applied.
void AudioSource::ApplyVolume() {
    const float v = EffectiveVolume();
    if (v == appliedVolume_) return;
    appliedVolume_ = v;
    AudioBackend::Current().SetVolume(*this, v);
}

void AudioSource::Awake() { appliedVolume_ = EffectiveVolume(); }

// Start comes once, when the component is first active and enabled, so playOnAwake does not replay
// the clip after OnDisable has stopped it and the source is enabled again.
void AudioSource::Start() {
    if (playOnAwake) Play();
}

void AudioSource::Update() { ApplyVolume(); }

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { AudioBackend::Current().Release(*this); }

void AudioSource::Bind(FieldBinder& fields) {
    fields("clip", clip);
    fields("loop", loop);
    fields("volume", volume);
    fields("mute", mute);
    fields("playOnAwake", playOnAwake);
}

HL_REGISTER_COMPONENT(AudioSource);

}  // namespace hl
