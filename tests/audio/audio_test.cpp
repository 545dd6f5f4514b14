// Audio sources on the silent backend and on SDL_mixer, and reading clips from WAV and Ogg headers.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <SDL.h>

#include "platform/engine.h"
#include "platform/engine/audio.h"
#include "runtime/desktop/audio_sdl.h"

using namespace hl;
namespace fs = std::filesystem;

namespace {

// The process id keeps test processes running side by side apart. Tests within one process share
// the folder, so their file names must differ. An existing folder is no error, which lets every
// helper call this again.
fs::path TempDir() {
    fs::path dir = fs::temp_directory_path() / ("hoplark_audio_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// Low byte first, as RIFF and Vorbis headers store numbers: 16 becomes the bytes 10 00 00 00 in
// hex.
void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// A 16-bit PCM WAV of a sine, with a chunk before the data (odd-sized, to check padding, when asked).
std::string WavBytes(int rate, int channels, double seconds, std::uint32_t declaredDataSize = 0,
                     bool oddChunk = false) {
    // Rounds down to whole frames: 0.25 s at 22050 Hz is 5512.5, so 5512 frames are written. The
    // clip is then about 0.00002 s short, which is why the length checks allow 1e-4.
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(channels) * 2;
    std::string s = "RIFF";
    // Holds the place of the RIFF size, which is filled in once the whole length is known.
    Put32(s, 0);
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1);
    Put16(s, static_cast<std::uint16_t>(channels));
    Put32(s, static_cast<std::uint32_t>(rate));
    Put32(s, static_cast<std::uint32_t>(rate * channels * 2));
    Put16(s, static_cast<std::uint16_t>(channels * 2));
    Put16(s, 16);
    s += "LIST";
    // The same four bytes follow either way; only the declared size differs. With 4 the zero byte
    // belongs to the chunk, with 3 it is padding that the size leaves out, and a reader that
    // forgets the padding looks for "data" one byte too early.
    Put32(s, oddChunk ? 3 : 4);
    s += "abc";
    s.push_back('\0');  // the pad byte of an odd chunk
    s += "data";
    // A declared size changes the header alone; the samples written stay the same, so the header
    // can disagree with the file on purpose.
    Put32(s, declaredDataSize ? declaredDataSize : dataBytes);
    for (std::uint32_t f = 0; f < frames; ++f) {
        // The peak of 20000 fits a 16-bit sample, whose limit is 32767, and lies far above the
        // level of 1000 that the mix test counts as loud.
        const auto v = static_cast<std::int16_t>(20000 * std::sin(2 * 3.14159265 * 440 * f / rate));
        for (int c = 0; c < channels; ++c) Put16(s, static_cast<std::uint16_t>(v));
    }
    // The RIFF size leaves out its own first 8 bytes. A mono clip of 0.1 s at 8000 Hz has 56
    // header bytes and 1600 data bytes, 1656 in all, so 1648 is stored at offset 4.
    const auto riff = static_cast<std::uint32_t>(s.size() - 8);
    for (int i = 0; i < 4; ++i) s[4 + static_cast<std::size_t>(i)] = static_cast<char>((riff >> (8 * i)) & 0xFF);
    return s;
}

// A page with a single segment, whose length byte is the packet size, so the packet must stay
// below 255 bytes. The checksum stays zero: these pages suit a reader of headers, not a full
// decoder.
std::string OggPage(std::uint64_t granule, const std::string& packet) {
    std::string s = "OggS";
    s.push_back('\0');
    s.push_back('\x02');
    for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((granule >> (8 * i)) & 0xFF));
    s.append(12, '\0');  // serial, sequence, checksum
    s.push_back('\x01');
    s.push_back(static_cast<char>(packet.size()));
    return s + packet;
}

// The length follows from the last page's granule, which counts samples: 88200 at 44100 Hz gives
// 2.0 s. The middle page stands at half of that, so a reader that stops there reports 1.0 s and
// fails.
std::string OggVorbisBytes(int rate, int channels, std::uint64_t samples) {
    std::string id = std::string("\x01vorbis", 7);
    Put32(id, 0);
    id.push_back(static_cast<char>(channels));
    Put32(id, static_cast<std::uint32_t>(rate));
    id.append(12, '\0');
    id.push_back('\x88');
    id.push_back('\x01');
    return OggPage(0, id) + OggPage(samples / 2, "middle") + OggPage(samples, "last");
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path p = TempDir() / name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when the path is returned.
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

// A clip with header values and no file behind it, for the silent backend tests, which go by its
// length.
std::shared_ptr<AudioClip> Clip(float length) {
    auto c = std::make_shared<AudioClip>();
    c->length = length;
    c->frequency = 44100;
    c->channels = 1;
    return c;
}

// The silent backend on a clock the test moves.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend reads the time through this fixture, so assigning `now` moves playback
        // without waiting.
        auto backend = std::make_unique<NullAudioBackend>([this] { return now; });
        // Taken before the move, because ownership passes to Install and the tests still need the
        // backend's own queries.
        null = backend.get();
        AudioBackend::Install(std::move(backend));
        source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    }
    // The installed backend's clock captures the fixture, so it is swapped out before the fixture
    // is destroyed.
    void TearDown() override { AudioBackend::Install(nullptr); }
    Engine engine;
    double now = 0;
    NullAudioBackend* null = nullptr;
    AudioSource* source = nullptr;
};

}  // namespace

TEST_F(AudioSourceTest, LoopPausesAndResumesWhereItStopped) {
    source->clip = Clip(2.0f);
    source->loop = true;
    source->Play();
    now = 3.0;
    EXPECT_TRUE(source->isPlaying()) << "a looping clip plays past its length";
    // Three seconds into a two-second loop is one second into the second round.
    EXPECT_NEAR(null->PlaybackPosition(*source), 1.0, 1e-9);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // Seven seconds pass during the pause and must not count: the position stays at 1.0, and half
    // a second after UnPause it is 1.5.
    now = 10.0;
    EXPECT_NEAR(null->PlaybackPosition(*source), 1.0, 1e-9);
    source->UnPause();
    now = 10.5;
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(null->PlaybackPosition(*source), 1.5, 1e-9);

    // Play starts over; Stop ends it and a later UnPause does not bring it back.
    source->Play();
    EXPECT_NEAR(null->PlaybackPosition(*source), 0.0, 1e-9);
    source->Stop();
    source->UnPause();
    EXPECT_FALSE(source->isPlaying());

    // A clip that does not loop ends after its length, and cannot be paused once over.
    source->loop = false;
    source->Play();
    // This Play began at 10.5, so the two-second clip ends at 12.5: 11.9 lies before the end and
    // 12.6 after it.
    now = 11.9;
    EXPECT_TRUE(source->isPlaying());
    now = 12.6;
    EXPECT_FALSE(source->isPlaying());
    source->Pause();
    EXPECT_FALSE(source->isPaused());
}

TEST_F(AudioSourceTest, OneShotsOverlapAndStopCutsThem) {
    auto shot = Clip(0.5f);
    source->PlayOneShot(shot, 0.2f);
    // The first shot sounds from 0 to 0.5 and the second from 0.3 to 0.8. That makes two at 0.3,
    // one at 0.6 and none at 0.81.
    now = 0.3;
    source->PlayOneShot(shot);
    EXPECT_EQ(null->SoundingOneShots(*source), 2);
    now = 0.6;
    EXPECT_EQ(null->SoundingOneShots(*source), 1);
    EXPECT_TRUE(source->isPlaying());
    now = 0.81;
    EXPECT_FALSE(source->isPlaying());

    // Both shots start at the same moment, so Stop has to cut every one-shot of the source, not
    // just the latest.
    source->PlayOneShot(shot);
    source->PlayOneShot(shot);
    source->Stop();
    EXPECT_EQ(null->SoundingOneShots(*source), 0);
    EXPECT_FALSE(source->isPlaying());

    source->PlayOneShot(nullptr);  // logged and skipped
    EXPECT_FALSE(source->isPlaying());
    // A disabled source plays nothing; disabling a playing one stops it.
    source->clip = Clip(5.0f);
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    source->PlayOneShot(shot);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, VolumeAndMuteReachTheBackend) {
    source->clip = Clip(5.0f);
    source->volume = 0.5f;
    source->Play();
    EXPECT_FLOAT_EQ(null->Volume(*source), 0.5f);
    source->mute = true;
    engine.Frame(1.0 / 60);  // picked up by the source's update
    EXPECT_FLOAT_EQ(null->Volume(*source), 0.0f);
    EXPECT_TRUE(source->isPlaying()) << "muted sources play on, unheard";
    source->mute = false;
    source->volume = 0.8f;
    // Pushes the new values at once; the mute above had to wait for a frame to reach the backend.
    source->ApplyVolume();
    EXPECT_FLOAT_EQ(null->Volume(*source), 0.8f);
}

TEST_F(AudioSourceTest, OneShotsAreTraced) {
    const std::string file = (TempDir() / "sound_trace.jsonl").string();
    ASSERT_TRUE(Trace::Open(file));
    auto shot = LoadAudioClip(WriteFile("Coin 2.wav", WavBytes(8000, 1, 0.1)));
    ASSERT_NE(shot, nullptr);
    source->PlayOneShot(shot, 0.2f);
    // Closed before reading, so that no traced line is still held in a buffer.
    Trace::Close();
    std::ifstream in(file);
    // The trace may hold other events too, so the loop keeps the last line that mentions a sound.
    std::string line, found;
    while (std::getline(in, line))
        if (line.find("\"sound\"") != std::string::npos) found = line;
    ASSERT_FALSE(found.empty());
    const auto j = nlohmann::json::parse(found);
    EXPECT_EQ(j["event"], "sound");
    // 0.2f widened to double is about 0.200000003, hence the tolerance.
    EXPECT_NEAR(j["volume"].get<double>(), 0.2, 1e-6);
    EXPECT_TRUE(j.contains("clip"));
}

TEST(AudioSourceClock, SilentBackendFollowsEngineTime) {
    Engine engine;
    AudioBackend::Install(nullptr);
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    // The quarter-second shot still sounds after one frame of 0.1 s; after four frames 0.4 s have
    // passed and it is over.
    source->PlayOneShot(Clip(0.25f));
    engine.Frame(0.1);
    EXPECT_TRUE(source->isPlaying());
    for (int i = 0; i < 3; ++i) engine.Frame(0.1);
    EXPECT_FALSE(source->isPlaying());
}

TEST(AudioClipFile, HeadersGiveLengthRateAndChannels) {
    struct Case {
        std::string name;
        std::string bytes;
        bool ok;
        float length;
        int frequency;
        int channels;
    };
    // The cut files end at chosen places. 30 bytes stop inside the format chunk, which runs from
    // byte 12 to 36; 44 bytes keep the format whole but stop right after the LIST header, before
    // any data chunk.
    const Case cases[] = {
        {"stereo.wav", WavBytes(22050, 2, 0.25, 0, true), true, 0.25f, 22050, 2},
        {"mono.wav", WavBytes(44100, 1, 1.0), true, 1.0f, 44100, 1},
        // Streamed files leave the data size open: the file's end counts.
        {"open.wav", WavBytes(8000, 1, 0.5, 0xFFFFFFFFu), true, 0.5f, 8000, 1},
        {"tune.ogg", OggVorbisBytes(44100, 2, 88200), true, 2.0f, 44100, 2},
        {"text.wav", "this is not a sound at all", false, 0, 0, 0},
        {"short.wav", WavBytes(8000, 1, 0.1).substr(0, 30), false, 0, 0, 0},
        {"nodata.wav", WavBytes(8000, 1, 0.1).substr(0, 44), false, 0, 0, 0},
        {"bad.ogg", "OggS but nothing after it", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto clip = LoadAudioClip(WriteFile(c.name, c.bytes));
        ASSERT_EQ(clip != nullptr, c.ok) << c.name;
        // A refused file gives a null clip, which has no header values to compare.
        if (!clip) continue;
        EXPECT_NEAR(clip->length, c.length, 1e-4f) << c.name;
        EXPECT_EQ(clip->frequency, c.frequency) << c.name;
        EXPECT_EQ(clip->channels, c.channels) << c.name;
    }
    EXPECT_EQ(LoadAudioClip((TempDir() / "missing.wav").string()), nullptr);
}

TEST(AudioClipFile, ResourcesLoadClipsByPath) {
    Engine engine;
    const std::string root = Resources::root();
    const fs::path dir = TempDir() / "res";
    fs::create_directories(dir / "Audio" / "FX");
    const std::string bytes = WavBytes(11025, 1, 0.5);
    std::ofstream(dir / "Audio" / "FX" / "Test Tone 11k.wav", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Resources::SetRoot(dir.string());
    auto clip = Resources::Load<AudioClip>("Audio/FX/Test Tone 11k");
    // The root is shared by the whole process, so it is put back before the first assertion; a
    // failing ASSERT returns at once and would leave later tests on this folder.
    Resources::SetRoot(root);
    ASSERT_NE(clip, nullptr);
    // The clip was asked for without its extension, and its name is the last part of the path,
    // spaces included.
    EXPECT_EQ(clip->name(), "Test Tone 11k");
    EXPECT_NEAR(clip->length, 0.5f, 1e-4f);
    EXPECT_EQ(clip->frequency, 11025);
}

// SDL's audio driver comes from the environment; each test sets it and puts it back.
class AudioSdl : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because a later setenv may invalidate the pointer from getenv. An
        // empty string stands for a variable that was not set, and TearDown then removes it.
        if (const char* d = std::getenv("SDL_AUDIODRIVER")) saved = d;
    }
    void TearDown() override {
        if (saved.empty()) ::unsetenv("SDL_AUDIODRIVER");
        else ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
        ::unsetenv("SDL_DISKAUDIOFILE");
    }
    std::string saved;
};

TEST_F(AudioSdl, DummyDriverKeepsSourceState) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine engine;
    SdlAudioBackend backend;
    ASSERT_TRUE(backend.Init());
    EXPECT_TRUE(backend.silent());
    auto music = LoadAudioClip(WriteFile("music.wav", WavBytes(22050, 1, 2.0)));
    auto shot = LoadAudioClip(WriteFile("shot.wav", WavBytes(22050, 1, 1.0)));
    ASSERT_TRUE(music && shot);
    // The backend is driven directly here; the sources serve as the keys under which it keeps its
    // playing and paused state.
    auto* a = GameObject::Create("Music")->AddComponent<AudioSource>();
    auto* b = GameObject::Create("Effects")->AddComponent<AudioSource>();
    backend.Play(*a, *music, true, 1.0f);
    EXPECT_TRUE(backend.IsPlaying(*a));
    backend.Pause(*a);
    EXPECT_FALSE(backend.IsPlaying(*a));
    EXPECT_TRUE(backend.IsPaused(*a));
    backend.UnPause(*a);
    EXPECT_TRUE(backend.IsPlaying(*a));

    backend.PlayOneShot(*b, *shot, 1.0f);
    // A second shot on the same source, so the Stop below has two to cut while the music on the
    // other source goes on.
    backend.PlayOneShot(*b, *shot, 0.5f);
    EXPECT_TRUE(backend.IsPlaying(*b));
    backend.Stop(*b);
    EXPECT_FALSE(backend.IsPlaying(*b)) << "Stop cuts one-shots in progress";
    EXPECT_TRUE(backend.IsPlaying(*a)) << "other sources play on";
    backend.Stop(*a);
    EXPECT_FALSE(backend.IsPlaying(*a));
    backend.Shutdown();
}

TEST_F(AudioSdl, NoDeviceFallsBackToTheDummyDriver) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudioBackend backend;
    // SDL knows no driver of this name, so Init can succeed only by falling back.
    ASSERT_TRUE(backend.Init());
    EXPECT_TRUE(backend.silent());
    EXPECT_EQ(backend.driver(), "dummy");
    backend.Shutdown();
}

// The device opens on a helper thread: what is asked meanwhile is kept (the looping clip, its pause and
// volume) or not heard (one-shots), and a device that fails to open ends on the dummy driver.
TEST_F(AudioSdl, OpeningInTheBackgroundKeepsTheLoopingClipAskedMeanwhile) {
    Engine engine;
    auto music = LoadAudioClip(WriteFile("bg.wav", WavBytes(22050, 1, 2.0)));
    auto shot = LoadAudioClip(WriteFile("tap.wav", WavBytes(22050, 1, 0.2)));
    ASSERT_TRUE(music && shot);
    auto* a = GameObject::Create("Music")->AddComponent<AudioSource>();
    auto* b = GameObject::Create("Effects")->AddComponent<AudioSource>();
    // Both rounds must end alike: the first driver opens directly, the second fails and falls
    // back.
    for (const char* driver : {"dummy", "no-such-driver"}) {
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        SdlAudioBackend backend;
        backend.OpenInBackground();
        backend.Play(*a, *music, true, 0.5f);
        backend.PlayOneShot(*b, *shot, 1.0f);  // not heard, and no harm done
        backend.Pause(*a);
        // The helper may already have finished, so the state during opening is checked only if
        // there still is one.
        if (backend.opening()) {
            EXPECT_TRUE(backend.IsPaused(*a)) << driver;
            EXPECT_FALSE(backend.IsPlaying(*a)) << driver;
        }
        // Waits at most 500 times 10 ms, about 5 seconds; a device that is still not open then
        // fails the checks below.
        for (int i = 0; i < 500 && backend.opening(); ++i) {
            ASSERT_TRUE(backend.Poll()) << driver;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Polled once more, because the loop body is skipped when the helper finished before the
        // first check.
        ASSERT_TRUE(backend.Poll()) << driver;
        ASSERT_TRUE(backend.open()) << driver;
        EXPECT_EQ(backend.driver(), "dummy") << driver;
        EXPECT_TRUE(backend.IsPaused(*a)) << driver << ": the clip asked while opening started, paused";
        backend.UnPause(*a);
        EXPECT_TRUE(backend.IsPlaying(*a)) << driver;
        EXPECT_FALSE(backend.IsPlaying(*b)) << driver;
        backend.Shutdown();
    }
    // Closed while still opening: the helper is waited for and what it opened is closed.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudioBackend early;
    early.OpenInBackground();
    early.Play(*a, *music, true, 1.0f);
    early.Shutdown();
    EXPECT_FALSE(early.open());
    EXPECT_FALSE(early.IsPlaying(*a));
}

TEST_F(AudioSdl, OneShotReachesTheMix) {
    const std::string out = (TempDir() / "mix.raw").string();
    // A file from an earlier run could satisfy the checks below even if nothing were written now.
    fs::remove(out);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    Engine engine;
    SdlAudioBackend backend;
    ASSERT_TRUE(backend.Init());
    // Init also succeeds on the fallback driver, so the driver's name, not the result of Init,
    // tells whether a file is being written.
    if (backend.driver() != "disk") GTEST_SKIP() << "SDL has no disk audio driver here";
    auto shot = LoadAudioClip(WriteFile("beep.wav", WavBytes(44100, 1, 0.2)));
    ASSERT_NE(shot, nullptr);
    auto* source = GameObject::Create("Effects")->AddComponent<AudioSource>();
    backend.PlayOneShot(*source, *shot, 1.0f);
    // Waits at most 50 times 20 ms, one second, for a clip of 0.2 s. The extra 100 ms lets the
    // last mixed buffers reach the file.
    for (int i = 0; i < 50 && backend.IsPlaying(*source); ++i) SDL_Delay(20);
    SDL_Delay(100);
    backend.Shutdown();

    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4096u);
    int loud = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Joins two bytes, low one first, into a signed sample. Without the casts to unsigned
        // char, a low byte of 0x80 or more would be sign-extended and overwrite the high byte.
        const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8);
        loud += std::abs(v) > 1000 ? 1 : 0;
    }
    // Silence would count no loud samples at all. The clip has 8820 samples and few of them lie
    // near zero, so 1000 leaves ample room for conversion in the mixer.
    EXPECT_GT(loud, 1000) << "the one-shot's samples are in the mix";
}

TEST_F(AudioSdl, ShippedClipsDecode) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine engine;
    auto clips = Resources::LoadAll<AudioClip>("Audio/FX");
    auto music = Resources::LoadAll<AudioClip>("Audio/BGM");
    if (clips.empty() && music.empty()) GTEST_SKIP() << "no sounds shipped yet";
    SdlAudioBackend backend;
    ASSERT_TRUE(backend.Init());
    auto* source = GameObject::Create("Effects")->AddComponent<AudioSource>();
    for (const auto& clip : clips) {
        EXPECT_GT(clip->length, 0.0f) << clip->path();
        backend.PlayOneShot(*source, *clip, 1.0f);
        EXPECT_TRUE(backend.IsPlaying(*source)) << clip->path() << " does not decode";
        // Stopped before the next round; a clip still sounding would keep IsPlaying true and hide
        // that the next one failed to decode.
        backend.Stop(*source);
    }
    for (const auto& clip : music) {
        // Music goes through Play and the effects through PlayOneShot, so both ways of opening a
        // clip are tried on the shipped files.
        backend.Play(*source, *clip, true, 1.0f);
        EXPECT_TRUE(backend.IsPlaying(*source)) << clip->path() << " does not stream";
        backend.Stop(*source);
    }
    backend.Shutdown();
}
