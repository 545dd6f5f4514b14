/*
 * Turns a run record into a compact byte string and back, and stores it on disk. Encoding appends
 * the fields in a fixed order to a little-endian buffer, compresses that as one zstd frame and
 * puts a ten-byte header in front. Decoding checks the header, unpacks the body, then reads the
 * fields in the same order and refuses the record at the first value out of range. The two orders
 * must stay in step: a field added to one side only shifts everything read after it. Older
 * versions are told apart by skipping the fields they lack.
 */
#include "replay/run_record.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <zstd.h>

namespace replay {

namespace {
constexpr char Magic[4] = {'H', 'L', 'R', 'R'};
// The magic sits at byte 0, the version at 4 and the body size at 6, so the zstd frame starts at
// 10. Both the encoder and the decoder use these offsets as plain numbers.
constexpr std::size_t HeaderBytes = 10;  // magic, version, body size
constexpr int CompressionLevel = 19;     // records are small; the best ratio costs little

// Frame flags: the low three bits count the taps.
constexpr std::uint8_t FlagNewStep = 0x08;
constexpr std::uint8_t FlagState = 0x10;
// Three bits count up to 7, one more than MaxTapsPerFrame, so the decoder has to check the count
// as well as mask it.
constexpr std::uint8_t TapCountMask = 0x07;
constexpr std::uint8_t TapRight = 0x01, TapAfterPhysics = 0x02;
constexpr std::uint8_t StateBeforeFrame = 0x40;  // on the state byte

// Grows the uncompressed body by appending. Nothing is tagged or aligned, so a value can be found
// again only by reading everything before it in the same order.
class Writer {
public:
    std::vector<std::uint8_t> bytes;
    template <typename T>
    void Put(T value) {
        // Put copies the value's own memory, so the file's byte order is the machine's. Reader
        // copies back without swapping and relies on the same condition.
        static_assert(std::endian::native == std::endian::little, "records are little-endian");
        const auto at = bytes.size();
        bytes.resize(at + sizeof(T));
        std::memcpy(bytes.data() + at, &value, sizeof(T));
    }
    // Seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes 0xAC
    // 0x02, and anything below 128 takes one byte.
    void Varint(std::uint64_t v) {
        while (v >= 0x80) {
            bytes.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    void Text(const std::string& s) {
        // Longer text is cut, not refused: 70 bytes are stored as a count of 64 and the first 64
        // bytes. The count fits one byte because MaxRecordText is 64.
        const auto n = static_cast<std::uint8_t>(std::min(s.size(), MaxRecordText));
        Put(n);
        bytes.insert(bytes.end(), s.begin(), s.begin() + n);
    }
};

// Walks the body from front to back with bounds checks. It holds only a view, so the body must
// outlive it. After a failed read the position may already have moved past a length or part of a
// varint, so the caller should give up and not try again.
class Reader {
public:
    explicit Reader(std::string_view b) : b_(b) {}
    template <typename T>
    bool Get(T& value) {
        // at_ never passes the end, so the subtraction cannot wrap. Adding sizeof(T) to at_ and
        // comparing would work too, but this form also holds for any size.
        if (b_.size() - at_ < sizeof(T)) return false;
        std::memcpy(&value, b_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool Text(std::string& s) {
        std::uint8_t n = 0;
        if (!Get(n) || n > MaxRecordText || b_.size() - at_ < n) return false;
        s.assign(b_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool Varint(std::uint64_t& v) {
        v = 0;
        // Ten bytes at most, with shifts 0 to 63. If the tenth still has its top bit set the
        // number is refused, which also keeps the shift below the width of the type.
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t byte = 0;
            if (!Get(byte)) return false;
            v |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80)) return true;
        }
        return false;
    }
    bool done() const { return at_ == b_.size(); }

private:
    std::string_view b_;
    std::size_t at_ = 0;
};

bool Finite(double v) { return std::isfinite(v); }

// Poses: centimetres and quarter degrees, each channel as differences of differences (zigzag varints).
constexpr double PoseUnitsPerMetre = 100, PoseUnitsPerDegree = 4;
// The limit for a quantized channel either way: about 21,475 km of position, or some 537 million
// degrees of unwrapped angle.
constexpr std::int64_t MaxPoseUnits = std::int64_t{1} << 31;

// Rounds to the nearest unit, so 1.234 m is stored as 123. The comparisons are negated so that a
// NaN fails the first one and becomes -MaxPoseUnits; without that it would reach the integer cast,
// which is undefined for it. Infinities end at the limits.
std::int64_t Quantize(float v, double unitsPer) {
    const double q = std::round(static_cast<double>(v) * unitsPer);
    if (!(q > -static_cast<double>(MaxPoseUnits))) return -MaxPoseUnits;
    if (!(q < static_cast<double>(MaxPoseUnits))) return MaxPoseUnits;
    return static_cast<std::int64_t>(q);
}
// Folds the sign into the lowest bit so small numbers of either sign stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. UnZigZag is the exact inverse.
std::uint64_t ZigZag(std::int64_t v) { return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63); }
std::int64_t UnZigZag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

// Writes one channel for all poses, each as the change in its step from the pose before. Positions
// 1.00, 1.10, 1.20 m quantize to 100, 110, 120, their steps are 100, 10, 10, and the numbers
// written are 100, -90, 0. Steady motion thus costs one byte a pose. Differences are taken between
// quantized values, so rounding errors do not add up along the track.
template <typename Channel>
void PutChannel(Writer& w, const std::vector<RecordedPose>& poses, double unitsPer, Channel channel) {
    std::int64_t last = 0, lastDelta = 0;
    for (const RecordedPose& p : poses) {
        const std::int64_t q = Quantize(channel(p), unitsPer);
        const std::int64_t delta = q - last;
        w.Varint(ZigZag(delta - lastDelta));
        lastDelta = delta;
        last = q;
    }
}

// Undoes PutChannel by summing twice, from the same zero start. The poses vector must already have
// its final size, since its length says how many varints to read.
template <typename Channel>
bool GetChannel(Reader& in, std::vector<RecordedPose>& poses, double unitsPer, Channel channel) {
    std::int64_t last = 0, lastDelta = 0;
    for (RecordedPose& p : poses) {
        std::uint64_t z = 0;
        // Capping each number at 2^40, together with the range check on both sums after every
        // pose, keeps the 64-bit additions from overflowing on a hostile or damaged body.
        if (!in.Varint(z) || z > (std::uint64_t{1} << 40)) return false;
        lastDelta += UnZigZag(z);
        last += lastDelta;
        if (last < -MaxPoseUnits || last > MaxPoseUnits || lastDelta < -MaxPoseUnits || lastDelta > MaxPoseUnits)
            return false;
        channel(p) = static_cast<float>(static_cast<double>(last) / unitsPer);
    }
    return true;
}

// The loop variable is unsigned so bytes of 0x80 and above, as in UTF-8 names, pass; as a signed
// char they would be negative and count as control characters.
bool PrintableName(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}
}  // namespace

// A life ends where the next one's poses start, and the last life runs to the end. With firstPose
// 0 and 90 and 150 poses, life 0 is [0, 90), life 1 is [90, 150), and life 2, which does not
// exist, gives the empty [150, 150). The clamps keep the range inside poses even for a record that
// never went through the decoder.
std::pair<std::size_t, std::size_t> RunRecord::LifePoses(std::size_t life) const {
    if (life >= begins.size()) return {poses.size(), poses.size()};
    const std::size_t first = std::min<std::size_t>(begins[life].firstPose, poses.size());
    const std::size_t end = life + 1 < begins.size() ? std::min<std::size_t>(begins[life + 1].firstPose, poses.size()) : poses.size();
    return {first, std::max(first, end)};
}

double RunRecord::PlaySeconds() const {
    double total = 0;
    for (const RecordedFrame& f : frames) total += f.step;
    return total;
}

// Always writes the current version, whatever the record was read from. An empty result means
// compression failed.
std::vector<std::uint8_t> EncodeRunRecord(const RunRecord& r) {
    Writer w;
    w.bytes.reserve(64 + r.begins.size() * 28 + r.frames.size() * 2 + r.poses.size() * 4);
    w.Text(r.build);
    w.Put<std::int32_t>(r.difficulty);
    w.Put<std::int8_t>(static_cast<std::int8_t>(r.mode));
    w.Put<std::int8_t>(static_cast<std::int8_t>(r.characterType));
    w.Text(r.characterName);
    w.Text(r.tailName);
    w.Put(r.clock.time);
    w.Put(r.clock.fixedAccumulator);
    w.Put(r.clock.fixedTime);
    w.Put(r.clock.fixedDeltaTime);
    w.Put(r.clock.smoothDeltaTime);
    w.Put(r.clock.timeScale);
    w.Put<std::int64_t>(r.score);
    w.Put<std::uint32_t>(r.deaths);
    w.Put<double>(r.coveredSeconds);
    w.Text(r.player);
    w.Text(r.run);
    w.Put<std::uint32_t>(static_cast<std::uint32_t>(r.begins.size()));
    for (const RecordedBegin& b : r.begins) {
        w.Put<std::uint32_t>(b.frame);
        for (std::uint32_t s : b.random) w.Put(s);
        w.Put<std::int8_t>(b.jumpDir < 0 ? -1 : b.jumpDir > 0 ? 1 : 0);
    }
    w.Put<std::uint32_t>(static_cast<std::uint32_t>(r.frames.size()));
    // The step repeats from frame to frame (always, on a fixed frame clock), so it is written when it changes.
    std::uint32_t lastStep = 0;
    bool first = true;
    for (const RecordedFrame& f : r.frames) {
        // Steps are compared and stored by their bits, so the replay gets exactly the recorded
        // float. Steps of 1/60, 1/60 and 1/30 without taps or states take 5, 1 and 5 bytes.
        const std::uint32_t step = std::bit_cast<std::uint32_t>(f.step);
        const std::uint8_t taps = std::min<std::uint8_t>(f.tapCount, MaxTapsPerFrame);
        std::uint8_t flags = taps;
        if (first || step != lastStep) flags |= FlagNewStep;
        if (f.endState != game::KSGameState::None) flags |= FlagState;
        w.Put(flags);
        if (flags & FlagNewStep) w.Put(step);
        if (flags & FlagState)
            w.Put<std::uint8_t>(static_cast<std::uint8_t>(static_cast<std::uint8_t>(f.endState) | (f.stateBeforeFrame ? StateBeforeFrame : 0)));
        for (std::uint8_t i = 0; i < taps; ++i)
            w.Put<std::uint8_t>((f.taps[i].right ? TapRight : 0) | (f.taps[i].afterPhysics ? TapAfterPhysics : 0));
        lastStep = step;
        first = false;
    }

    w.Put<std::uint32_t>(static_cast<std::uint32_t>(r.poses.size()));
    // The pose starts stand here and not among the PlayBegins above, so that block has the same
    // layout in every version.
    for (const RecordedBegin& b : r.begins) w.Put<std::uint32_t>(std::min<std::uint32_t>(b.firstPose, static_cast<std::uint32_t>(r.poses.size())));
    PutChannel(w, r.poses, PoseUnitsPerMetre, [](const RecordedPose& p) { return p.x; });
    PutChannel(w, r.poses, PoseUnitsPerMetre, [](const RecordedPose& p) { return p.y; });
    PutChannel(w, r.poses, PoseUnitsPerDegree, [](const RecordedPose& p) { return p.angle; });

    // The bound is zstd's worst case for this input size, so compression cannot run out of room;
    // the buffer is cut to the real length afterwards.
    std::vector<std::uint8_t> out(HeaderBytes + ZSTD_compressBound(w.bytes.size()));
    std::memcpy(out.data(), Magic, 4);
    const std::uint16_t version = RunRecordVersion;
    const auto bodySize = static_cast<std::uint32_t>(w.bytes.size());
    std::memcpy(out.data() + 4, &version, 2);
    std::memcpy(out.data() + 6, &bodySize, 4);
    const std::size_t packed =
        ZSTD_compress(out.data() + HeaderBytes, out.size() - HeaderBytes, w.bytes.data(), w.bytes.size(), CompressionLevel);
    if (ZSTD_isError(packed)) return {};
    out.resize(HeaderBytes + packed);
    return out;
}

std::optional<RunRecord> DecodeRunRecord(std::string_view bytes, std::string& reason) {
    auto refuse = [&reason](std::string why) -> std::optional<RunRecord> {
        reason = std::move(why);
        return std::nullopt;
    };
    if (bytes.size() > MaxRecordBytes) return refuse("the record is larger than " + std::to_string(MaxRecordBytes) + " bytes");
    if (bytes.size() < HeaderBytes || std::memcmp(bytes.data(), Magic, 4) != 0) return refuse("not a run record");
    std::uint16_t version = 0;
    std::uint32_t bodySize = 0;
    std::memcpy(&version, bytes.data() + 4, 2);
    std::memcpy(&bodySize, bytes.data() + 6, 4);
    if (version < OldestRunRecordVersion || version > RunRecordVersion)
        return refuse("record version " + std::to_string(version) + ", this game reads versions " +
                      std::to_string(OldestRunRecordVersion) + " to " + std::to_string(RunRecordVersion));
    // Checked before the body is allocated, so the header cannot ask for more than
    // MaxRecordBodyBytes.
    if (bodySize > MaxRecordBodyBytes) return refuse("the record claims a body of " + std::to_string(bodySize) + " bytes");
    const std::string_view packed = bytes.substr(HeaderBytes);
    // The frame's own size is checked too, so a lying header cannot make the buffer overflow or grow.
    const unsigned long long frameSize = ZSTD_getFrameContentSize(packed.data(), packed.size());
    if (frameSize == ZSTD_CONTENTSIZE_ERROR || frameSize == ZSTD_CONTENTSIZE_UNKNOWN || frameSize != bodySize)
        return refuse("the record's compressed body is damaged");
    std::string body(bodySize, '\0');
    const std::size_t got = ZSTD_decompress(body.data(), body.size(), packed.data(), packed.size());
    if (ZSTD_isError(got) || got != bodySize) return refuse("the record's compressed body is damaged");

    Reader in(body);
    RunRecord r;
    std::int32_t difficulty = 0;
    std::int8_t mode = 0, characterType = 0;
    if (!in.Text(r.build) || !in.Get(difficulty) || !in.Get(mode) || !in.Get(characterType) ||
        !in.Text(r.characterName) || !in.Text(r.tailName))
        return refuse("the record ends inside its header");
    if (difficulty < 1 || difficulty > MaxDifficulty) return refuse("difficulty " + std::to_string(difficulty) + " is out of range");
    if (mode != static_cast<std::int8_t>(game::KSPlayMode::UpLeftRight) && mode != static_cast<std::int8_t>(game::KSPlayMode::UpOneTap))
        return refuse("unknown play mode " + std::to_string(mode));
    if (characterType < 0 || characterType > 3) return refuse("unknown character type " + std::to_string(characterType));
    if (!PrintableName(r.build) || !PrintableName(r.characterName) || !PrintableName(r.tailName))
        return refuse("a name in the record has control characters");
    r.difficulty = difficulty;
    r.mode = static_cast<game::KSPlayMode>(mode);
    r.characterType = characterType;
    hl::ScaledClock& c = r.clock;
    if (!in.Get(c.time) || !in.Get(c.fixedAccumulator) || !in.Get(c.fixedTime) || !in.Get(c.fixedDeltaTime) ||
        !in.Get(c.smoothDeltaTime) || !in.Get(c.timeScale) || !in.Get(r.score) || !in.Get(r.deaths))
        return refuse("the record ends inside its header");
    // The finite checks are needed beside the ranges: a NaN compares false with everything and
    // would pass tests such as c.time < 0.
    if (!Finite(c.time) || !Finite(c.fixedAccumulator) || !Finite(c.fixedTime) || !Finite(c.fixedDeltaTime) ||
        !Finite(c.smoothDeltaTime) || !Finite(c.timeScale) || c.time < 0 || c.fixedAccumulator < 0 ||
        c.fixedTime < 0 || c.fixedDeltaTime <= 0 || c.timeScale < 0 || c.time > 1e9 || c.fixedTime > 1e9 ||
        c.fixedAccumulator > 1e3 || c.fixedDeltaTime > 1 || c.timeScale > 100 || c.smoothDeltaTime < 0 ||
        c.smoothDeltaTime > 1)  // the steps the world moves by: a frame's at most, or the world flies apart
        return refuse("the record's clock is out of range");
    if (r.score < 0) return refuse("negative score");
    // A version 1 record skips the read through the short circuit and keeps a covered time of 0.
    if (version >= 2 && (!in.Get(r.coveredSeconds) || !Finite(r.coveredSeconds) || r.coveredSeconds < 0 || r.coveredSeconds > 1e9))
        return refuse("the record's covered time is missing or out of range");
    if (version >= FirstVersionWithPlayer && (!in.Text(r.player) || !in.Text(r.run)))
        return refuse("the record ends inside its header");
    if (!PrintableName(r.player) || !PrintableName(r.run)) return refuse("a name in the record has control characters");

    std::uint32_t beginCount = 0;
    if (!in.Get(beginCount)) return refuse("the record ends before its PlayBegins");
    if (beginCount == 0 || beginCount > MaxRecordBegins) return refuse("the record has " + std::to_string(beginCount) + " PlayBegins");
    r.begins.resize(beginCount);
    for (RecordedBegin& b : r.begins) {
        std::int8_t dir = 0;
        if (!in.Get(b.frame)) return refuse("the record ends inside its PlayBegins");
        for (std::uint32_t& s : b.random)
            if (!in.Get(s)) return refuse("the record ends inside its PlayBegins");
        if (!in.Get(dir)) return refuse("the record ends inside its PlayBegins");
        if (dir < -1 || dir > 1) return refuse("a jump direction in the record is out of range");
        if ((b.random[0] | b.random[1] | b.random[2] | b.random[3]) == 0) return refuse("a random state in the record is zero");
        b.jumpDir = dir;
    }
    if (r.begins.front().frame != 0) return refuse("the record does not open with a PlayBegin");
    // Strictly rising frames let the one check on the last PlayBegin, once the frame count is
    // known, cover them all.
    for (std::size_t i = 1; i < r.begins.size(); ++i)
        if (r.begins[i].frame <= r.begins[i - 1].frame) return refuse("the record's PlayBegins are out of order");

    std::uint32_t frameCount = 0;
    if (!in.Get(frameCount)) return refuse("the record ends before its frames");
    if (frameCount > MaxRecordFrames) return refuse("the record has " + std::to_string(frameCount) + " frames");
    // Each frame takes at least one byte, so a short body cannot claim many frames.
    if (frameCount > body.size()) return refuse("the record ends inside its frames");
    if (r.begins.back().frame >= frameCount) return refuse("a PlayBegin lies past the record's last frame");
    r.frames.resize(frameCount);
    // Carries the latest step from frame to frame, which is why the first frame must bring its
    // own.
    float step = 0;
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        RecordedFrame& f = r.frames[i];
        std::uint8_t flags = 0;
        if (!in.Get(flags)) return refuse("the record ends inside its frames");
        if (flags & ~(TapCountMask | FlagNewStep | FlagState)) return refuse("frame " + std::to_string(i) + " has unknown flags");
        if (i == 0 && !(flags & FlagNewStep)) return refuse("the first frame has no time step");
        if (flags & FlagNewStep) {
            if (!in.Get(step)) return refuse("the record ends inside its frames");
            if (!std::isfinite(step) || step < 0 || step > MaxFrameStep)
                return refuse("frame " + std::to_string(i) + " has a time step out of range");
        }
        f.step = step;
        if (flags & FlagState) {
            std::uint8_t s = 0;
            if (!in.Get(s)) return refuse("the record ends inside its frames");
            f.stateBeforeFrame = (s & StateBeforeFrame) != 0;
            s &= static_cast<std::uint8_t>(~StateBeforeFrame);
            if (s >= static_cast<std::uint8_t>(game::KSGameState::End))
                return refuse("frame " + std::to_string(i) + " names an unknown game state");
            f.endState = static_cast<game::KSGameState>(s);
        }
        f.tapCount = flags & TapCountMask;
        // Must come before the loop below, which writes into an array of MaxTapsPerFrame entries.
        if (f.tapCount > MaxTapsPerFrame) return refuse("frame " + std::to_string(i) + " has too many taps");
        for (std::uint8_t t = 0; t < f.tapCount; ++t) {
            std::uint8_t tap = 0;
            if (!in.Get(tap)) return refuse("the record ends inside its frames");
            if (tap & ~(TapRight | TapAfterPhysics)) return refuse("frame " + std::to_string(i) + " has an unknown tap");
            f.taps[t] = {(tap & TapRight) != 0, (tap & TapAfterPhysics) != 0};
        }
    }
    // A version 1 body ends here. Its poses stay empty and each firstPose stays 0, so LifePoses
    // gives empty ranges.
    if (version >= 2) {
        std::uint32_t poseCount = 0;
        if (!in.Get(poseCount)) return refuse("the record ends before its poses");
        // Each pose takes at least three bytes, so a short body cannot claim many.
        if (poseCount > MaxRecordFrames || poseCount > body.size() / 3) return refuse("the record ends inside its poses");
        std::uint32_t previous = 0;
        for (RecordedBegin& b : r.begins) {
            if (!in.Get(b.firstPose)) return refuse("the record ends inside its poses");
            // Equal starts are allowed: a life may have no poses, and one that begins after the
            // last pose starts at poseCount.
            if (b.firstPose < previous || b.firstPose > poseCount) return refuse("the record's poses are out of order");
            previous = b.firstPose;
        }
        if (r.begins.front().firstPose != 0) return refuse("the record's poses are out of order");
        r.poses.resize(poseCount);
        // The channels lie one after another, all x, then all y, then all angles, so this order
        // must match the encoder's.
        if (!GetChannel(in, r.poses, PoseUnitsPerMetre, [](RecordedPose& p) -> float& { return p.x; }) ||
            !GetChannel(in, r.poses, PoseUnitsPerMetre, [](RecordedPose& p) -> float& { return p.y; }) ||
            !GetChannel(in, r.poses, PoseUnitsPerDegree, [](RecordedPose& p) -> float& { return p.angle; }))
            return refuse("the record ends inside its poses, or they are damaged");
    }
    if (!in.done()) return refuse("the record has bytes after its last frame");
    return r;
}

bool WriteRunRecordFile(const std::string& path, const RunRecord& record, std::string& reason) {
    const std::vector<std::uint8_t> bytes = EncodeRunRecord(record);
    if (bytes.empty()) {
        reason = "the record could not be compressed";
        return false;
    }
    // Written beside and renamed over, so a crash mid-write never leaves half a best run.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing first brings a failed write to light in the check below, before the rename can
        // replace the old record. A file that could not be opened is caught there too.
        out.flush();
        if (!out) {
            reason = "cannot write " + temp;
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        reason = "cannot replace " + path;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::optional<RunRecord> ReadRunRecordFile(const std::string& path, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot open " + path;
        return std::nullopt;
    }
    std::string bytes;
    // One byte over the limit is enough for the decoder to see that a file is too large, without
    // reading the rest of it.
    bytes.resize(MaxRecordBytes + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer leaves the stream in a failed state as a matter of course, so
    // the byte count is used and not the stream's state.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return DecodeRunRecord(bytes, reason);
}

}  // namespace replay
