#pragma once
// A run record: everything the play world took in from its first PlayBegin to the end of the run, so the
// run can be played again frame for frame (replays, the ghost of the best run).
//
// What is kept: the build that played it, difficulty, play mode, what the character wore, the scaled clock
// at the first PlayBegin, the random state and jump direction at every PlayBegin (continues included: the
// result screen draws in between), and per frame the scaled time step, the taps that reached the play world
// (before or after that frame's physics) and the game state the frame ended in when it changed (and whether
// it changed before the frame began or during it); the real time the run's world stood still, so a
// verifier can hold the record's game time against the wall clock; and the character's pose through each
// life, sampled every PoseInterval of the life's scaled time, for the ghost that races the best run (a
// replay does not need it).
//
// On disk (EncodeRunRecord): "HLRR", a little-endian u16 version, the u32 size of the body, then the body
// as one zstd frame; poses are kept to a centimetre and a quarter degree as differences of differences, so a
// ballistic arc costs about a byte per value. Version 1 records (no covered time, no poses) and version 2
// records (no player or run) are still read.
// DecodeRunRecord reads records from anywhere: every size is bounded and every value
// checked before use, and a bad record is refused with a one-line reason, never a crash.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "game/ks_enums.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"

namespace replay {

inline constexpr std::uint16_t RunRecordVersion = 3;
inline constexpr std::uint16_t OldestRunRecordVersion = 1;  // without covered time or poses
inline constexpr std::uint16_t FirstVersionWithPlayer = 3;
inline constexpr float PoseInterval = 1.0f / 30;           // scaled seconds between two poses of a life
inline constexpr std::size_t MaxRecordBytes = 4u << 20;       // compressed, as read from a file
inline constexpr std::size_t MaxRecordBodyBytes = 16u << 20;  // decompressed
inline constexpr std::size_t MaxRecordFrames = 1u << 22;      // about 19 hours at 60 frames a second
inline constexpr std::size_t MaxRecordBegins = 4096;
inline constexpr std::size_t MaxRecordText = 64;
inline constexpr std::size_t MaxTapsPerFrame = 6;
inline constexpr int MaxDifficulty = 100;
// A frame's scaled step never exceeds the engine's cap on one frame.
inline constexpr float MaxFrameStep = 1.0f / 3.0f;

// One tap that reached the play world.
struct RecordedTap {
    bool right = false;         // TapRight, else TapLeft
    bool afterPhysics = false;  // during the frame's update, after its fixed steps
};

struct RecordedFrame {
    float step = 0;  // scaled seconds
    game::KSGameState endState = game::KSGameState::None;  // None: unchanged this frame
    bool stateBeforeFrame = false;  // entered between the frame before and this one (else during its update)
    std::uint8_t tapCount = 0;
    std::array<RecordedTap, MaxTapsPerFrame> taps{};
};

// A PlayBegin: the first one opens the record, each continue adds one.
struct RecordedBegin {
    std::uint32_t frame = 0;  // frames recorded before it
    hl::Random::State random{};
    float jumpDir = 0;  // -1, 0 or 1: the flow's draw, made just before
    std::uint32_t firstPose = 0;  // this life's poses run from here to the next PlayBegin's
};

// Where the character was, a moment into a life.
struct RecordedPose {
    float x = 0, y = 0;
    float angle = 0;  // degrees about z, unwrapped
};

struct RunRecord {
    std::string build;
    int difficulty = 1;
    game::KSPlayMode mode = game::KSPlayMode::UpOneTap;
    int characterType = 1;
    std::string characterName = "Pattern00";
    std::string tailName = "Tail00";
    hl::ScaledClock clock;
    // What the run gave, for the record's list and to check a replay against.
    std::int64_t score = 0;
    std::uint32_t deaths = 0;
    // Real seconds beyond the frames' scaled steps: paused, covered by a sheet or an advert, in the
    // background, or cut off by the engine's cap on one frame.
    double coveredSeconds = 0;
    // Who played it and which announced run it was, on the shared board (empty elsewhere): a verifier
    // holds a report to the record it files.
    std::string player;
    std::string run;
    std::vector<RecordedBegin> begins;
    std::vector<RecordedFrame> frames;
    std::vector<RecordedPose> poses;

    double PlaySeconds() const;
    // The poses of life `life` (one per PlayBegin): [first, end).
    std::pair<std::size_t, std::size_t> LifePoses(std::size_t life) const;
};

std::vector<std::uint8_t> EncodeRunRecord(const RunRecord& record);
// Nothing, with `reason` filled, for anything that is not a whole, sound record of this version.
std::optional<RunRecord> DecodeRunRecord(std::string_view bytes, std::string& reason);

bool WriteRunRecordFile(const std::string& path, const RunRecord& record, std::string& reason);
std::optional<RunRecord> ReadRunRecordFile(const std::string& path, std::string& reason);

// This build's identity, as records carry it.
const std::string& BuildIdentity();

}  // namespace replay
