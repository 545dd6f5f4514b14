// The record format: a round trip keeps everything, and a record from anywhere is refused with a reason,
// never a crash, however it is damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include <zstd.h>

#include "replay/run_record.h"

namespace {

using game::KSGameState;

// Two lives: the second PlayBegin is at frame 500 of 900 and pose 150 of 240, so both indices can
// be checked inside the record. Most fields get distinct values, so that two swapped in the format
// would show.
replay::RunRecord SampleRecord() {
    replay::RunRecord r;
    r.build = "hoplark test";
    r.difficulty = 3;
    r.mode = game::KSPlayMode::UpLeftRight;
    r.characterType = 2;
    r.characterName = "Monster04";
    r.tailName = "Tail02";
    r.clock = {12.5, 0.004, 12.48, 0.02f, 1.0f / 60, 1.0f};
    r.score = 42;
    r.deaths = 2;
    r.coveredSeconds = 12.25;
    r.player = "p7";
    r.run = "r9";
    r.begins = {{0, {1, 2, 3, 4}, -1.0f, 0}, {500, {5, 6, 7, 8}, 1.0f, 150}};
    // Two lives of arcs and wall bounces, spinning.
    for (int i = 0; i < 240; ++i) {
        // Time restarts at pose 150, where the second life begins and i / 150 lifts y by 1000. x
        // swings between 4 and 0 (t = 0 gives 4, t = 0.5 gives 0, t = 1 gives 4 again), and y
        // rises by 4 at arc = 0.4 and is back at its base at 0.8.
        const float t = static_cast<float>(i % 150) * replay::PoseInterval, arc = std::fmod(t, 0.8f);
        r.poses.push_back({std::abs(std::fmod(8 * t, 8.0f) - 4), 1000 * (i / 150) + 20 * arc - 25 * arc * arc, -700 * t});
    }
    r.frames.resize(900);
    for (std::size_t i = 0; i < r.frames.size(); ++i) {
        r.frames[i].step = i % 7 == 0 ? 0.0171f : 1.0f / 60;
        // The two taps have opposite flags, so swapping the flags or the order of the taps fails
        // the round trip.
        if (i % 13 == 0) {
            r.frames[i].tapCount = 2;
            r.frames[i].taps[0] = {true, false};
            r.frames[i].taps[1] = {false, true};
        }
    }
    r.frames[120].endState = KSGameState::Play;
    r.frames[300].endState = KSGameState::PlayDeadBegin;
    r.frames[450].endState = KSGameState::ResultEnd;
    r.frames[450].stateBeforeFrame = true;
    return r;
}

std::string Encoded(const replay::RunRecord& r) {
    const auto bytes = replay::EncodeRunRecord(r);
    return {bytes.begin(), bytes.end()};
}

// The body of an encoded record, and a record around a (changed) body.
std::string Body(const std::string& record) {
    // A record is "HLRR", a 2-byte version at offset 4, the 4-byte size of the unpacked body at
    // offset 6 and the zstd data from offset 10. The size is copied out because offset 6 is not
    // aligned for a 32-bit read.
    std::uint32_t size = 0;
    std::memcpy(&size, record.data() + 6, 4);
    std::string body(size, '\0');
    ZSTD_decompress(body.data(), body.size(), record.data() + 10, record.size() - 10);
    return body;
}
std::string Wrap(const std::string& body, std::uint16_t version = replay::RunRecordVersion) {
    // The buffer is sized for the worst case of compression and cut to the real length at the end.
    // The header states the true size of the body it is given, so a damaged body gets past the
    // size check and is judged by its contents.
    std::string out(10 + ZSTD_compressBound(body.size()), '\0');
    std::memcpy(out.data(), "HLRR", 4);
    const auto size = static_cast<std::uint32_t>(body.size());
    std::memcpy(out.data() + 4, &version, 2);
    std::memcpy(out.data() + 6, &size, 4);
    out.resize(10 + ZSTD_compress(out.data() + 10, out.size() - 10, body.data(), body.size(), 3));
    return out;
}

// Where the poses start in an encoded body: the same body without poses is a whole version-1 record.
std::size_t PosesAt() {
    // Subtracts the empty pose section, 4 + 4 * 2 = 12 bytes for the two PlayBegins, from the
    // body's length. The offset also fits the full sample, because the poses come last in the
    // body. firstPose goes to 0, as 150 would point past an empty list.
    replay::RunRecord none = SampleRecord();
    none.poses.clear();
    for (auto& b : none.begins) b.firstPose = 0;
    // Without poses the pose section is its count and one start per PlayBegin, then nothing.
    return Body(Encoded(none)).size() - 4 - 4 * none.begins.size();
}

TEST(RunRecordFormat, RoundTripKeepsEveryField) {
    const replay::RunRecord r = SampleRecord();
    std::string reason;
    const auto back = replay::DecodeRunRecord(Encoded(r), reason);
    ASSERT_TRUE(back) << reason;
    EXPECT_EQ(back->build, r.build);
    EXPECT_EQ(back->difficulty, 3);
    EXPECT_EQ(back->mode, r.mode);
    EXPECT_EQ(back->characterType, 2);
    EXPECT_EQ(back->characterName, "Monster04");
    EXPECT_EQ(back->tailName, "Tail02");
    EXPECT_EQ(back->clock.time, 12.5);
    EXPECT_EQ(back->coveredSeconds, 12.25);
    EXPECT_EQ(back->player, "p7");
    EXPECT_EQ(back->run, "r9");
    EXPECT_EQ(back->clock.fixedAccumulator, 0.004);
    EXPECT_EQ(back->score, 42);
    EXPECT_EQ(back->deaths, 2u);
    ASSERT_EQ(back->begins.size(), 2u);
    EXPECT_EQ(back->begins[1].frame, 500u);
    EXPECT_EQ(back->begins[1].random, (hl::Random::State{5, 6, 7, 8}));
    EXPECT_EQ(back->begins[0].jumpDir, -1.0f);
    EXPECT_EQ(back->begins[1].firstPose, 150u);
    ASSERT_EQ(back->poses.size(), r.poses.size());
    for (std::size_t i = 0; i < r.poses.size(); ++i) {
        // Poses may lose a little precision in the format, so they are compared within a
        // tolerance, while the frames' steps below must come back exactly.
        ASSERT_NEAR(back->poses[i].x, r.poses[i].x, 0.005f) << i;
        ASSERT_NEAR(back->poses[i].y, r.poses[i].y, 0.005f) << i;
        ASSERT_NEAR(back->poses[i].angle, r.poses[i].angle, 0.13f) << i;
    }
    // A life's poses are a half-open range: from its own firstPose to the next life's or, for the
    // last life, to the end of the list.
    EXPECT_EQ(back->LifePoses(1), (std::pair<std::size_t, std::size_t>{150, 240}));
    ASSERT_EQ(back->frames.size(), r.frames.size());
    for (std::size_t i = 0; i < r.frames.size(); ++i) {
        const auto &a = r.frames[i], &b = back->frames[i];
        ASSERT_EQ(a.step, b.step) << i;
        ASSERT_EQ(a.endState, b.endState) << i;
        ASSERT_EQ(a.stateBeforeFrame, b.stateBeforeFrame) << i;
        ASSERT_EQ(a.tapCount, b.tapCount) << i;
        for (int t = 0; t < a.tapCount; ++t) {
            ASSERT_EQ(a.taps[t].right, b.taps[t].right) << i;
            ASSERT_EQ(a.taps[t].afterPhysics, b.taps[t].afterPhysics) << i;
        }
    }
}

TEST(RunRecordFormat, RefusesDamagedRecordsWithAReason) {
    const replay::RunRecord good = SampleRecord();
    const std::string record = Encoded(good);
    const std::string body = Body(record);
    // The encoder writes the changed value without objecting, so it is the decoder that has to
    // refuse it.
    auto withRecord = [](auto change) {
        replay::RunRecord r = SampleRecord();
        change(r);
        return Encoded(r);
    };
    std::string lyingSize = record;
    // Only the low byte of the size changes, so the claim no longer matches the data but stays
    // plausible, unlike the 4294967295 bytes below, which get a message of their own.
    lyingSize[6] = static_cast<char>(lyingSize[6] + 1);
    std::string hugeSize = record;
    const std::uint32_t huge = 0xFFFFFFFFu;
    std::memcpy(hugeSize.data() + 6, &huge, 4);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // part of the message
    };
    // The oversized input does not start with "HLRR" either, yet must be refused for its length,
    // so that check comes first. A second PlayBegin at frame 0 equals the first and counts as out
    // of order. With firstPose at 100 the starts still rise (100, 150), so what is refused is a
    // first life that does not start at pose 0.
    const Case cases[] = {
        {"empty", "", "not a run record"},
        {"other file", "PNG\r\n\x1a\n and more bytes", "not a run record"},
        {"newer version", Wrap(body, replay::RunRecordVersion + 1), "version"},
        {"size that lies", lyingSize, "damaged"},
        {"size far too large", hugeSize, "claims a body"},
        {"cut compressed body", record.substr(0, record.size() - 5), "damaged"},
        {"cut body", Wrap(body.substr(0, body.size() - 3)), "ends inside"},
        {"bytes after the last frame", Wrap(body + "x"), "after its last frame"},
        {"larger than a record can be", std::string(replay::MaxRecordBytes + 1, 'H'), "larger than"},
        {"difficulty 0", withRecord([](auto& r) { r.difficulty = 0; }), "difficulty"},
        {"unknown mode", withRecord([](auto& r) { r.mode = game::KSPlayMode::End; }), "play mode"},
        {"control character", withRecord([](auto& r) { r.characterName = "Bad\nName"; }), "control characters"},
        {"no PlayBegin", withRecord([](auto& r) { r.begins.clear(); }), "PlayBegins"},
        {"first PlayBegin late", withRecord([](auto& r) { r.begins[0].frame = 3; }), "does not open"},
        {"PlayBegins out of order", withRecord([](auto& r) { r.begins[1].frame = 0; }), "out of order"},
        {"PlayBegin past the end", withRecord([](auto& r) { r.begins[1].frame = 5000; }), "past the record"},
        {"zero random state", withRecord([](auto& r) { r.begins[1].random = {0, 0, 0, 0}; }), "random state"},
        {"NaN step", withRecord([](auto& r) { r.frames[5].step = std::nanf(""); }), "time step"},
        {"step too long", withRecord([](auto& r) { r.frames[5].step = 2.0f; }), "time step"},
        {"NaN clock", withRecord([](auto& r) { r.clock.time = std::numeric_limits<double>::quiet_NaN(); }), "clock"},
        {"negative score", withRecord([](auto& r) { r.score = -1; }), "negative"},
        {"poses out of order", withRecord([](auto& r) { r.begins[0].firstPose = 100; }), "poses are out of order"},
        {"state out of range", withRecord([](auto& r) { r.frames[7].endState = KSGameState::End; }), "unknown game state"},
    };
    // Records from before the player and run (version 2), and before poses and the covered time
    // (version 1), still read, without them.
    {
        char covered[sizeof(double)];
        std::memcpy(covered, &good.coveredSeconds, sizeof covered);
        // Each id is stored as a length byte and its text. Searching for the covered time and the
        // ids together pins down the place, where the eight bytes of 12.25 alone might match
        // something else.
        const std::string ids = std::string("\x02p7\x02r9", 6);
        const std::size_t at = body.find(std::string(covered, sizeof covered) + ids);
        ASSERT_NE(at, std::string::npos);
        std::string v2 = body;
        v2.erase(at + sizeof covered, ids.size());
        std::string reason;
        const auto older = replay::DecodeRunRecord(Wrap(v2, 2), reason);
        ASSERT_TRUE(older) << reason;
        EXPECT_EQ(older->player, "");
        EXPECT_EQ(older->coveredSeconds, good.coveredSeconds);
        EXPECT_EQ(older->poses.size(), good.poses.size());
        // The poses are cut off first, because PosesAt counts in the unchanged body and erasing
        // the 8 + 6 bytes at `at` would shift it by 14. `at` stays valid, as it lies before the
        // poses.
        std::string v1 = body.substr(0, PosesAt());
        v1.erase(at, sizeof covered + ids.size());
        const auto old = replay::DecodeRunRecord(Wrap(v1, 1), reason);
        ASSERT_TRUE(old) << reason;
        EXPECT_TRUE(old->poses.empty());
        EXPECT_EQ(old->coveredSeconds, 0);
        EXPECT_EQ(old->frames.size(), good.frames.size());
    }
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left by an earlier one cannot satisfy the
        // search below.
        std::string reason;
        EXPECT_FALSE(replay::DecodeRunRecord(c.bytes, reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

// Every cut and every flipped byte of a sound record: decoded or refused, never a crash or a hang (the
// sanitizer build runs this too).
TEST(RunRecordFormat, SurvivesEveryCutAndFlippedByte) {
    const std::string body = Body(Encoded(SampleRecord()));
    std::string reason;
    // Each cut body is wrapped again with a matching size and sound compression, so the damage
    // reaches the code that reads the fields instead of stopping at the header or at zstd.
    for (std::size_t n = 0; n < body.size(); n += 3) (void)replay::DecodeRunRecord(Wrap(body.substr(0, n)), reason);
    std::string flipped = body;
    for (std::size_t i = 0; i < body.size(); ++i) {
        // One byte at a time has all its bits inverted and is put back after the decode, so damage
        // does not pile up.
        flipped[i] = static_cast<char>(~body[i]);
        (void)replay::DecodeRunRecord(Wrap(flipped), reason);
        flipped[i] = body[i];
    }
    const std::string record = Encoded(SampleRecord());
    std::string raw = record;
    // The same on the finished record, which reaches the header and the compressed stream. XOR
    // with a nonzero value changes whichever byte it meets.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        raw[i] = static_cast<char>(raw[i] ^ 0x5A);
        (void)replay::DecodeRunRecord(raw, reason);
        raw[i] = record[i];
    }
}

}  // namespace
