/*
 * Checks that protected values stay hidden and readable in memory and on disk, that altering them
 * is noticed, and that the speed-hack detector tells fast play from ordinary clock jumps. The
 * memory tests change an object's bytes directly and count callbacks from the shared cheating
 * detector, while the preference tests edit the SQLite file between two reads. Keys and the
 * detector are static, so fixtures set them again for each test. The speed tests move a clock of
 * their own and never wait for real time.
 */
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "storage_fixture.h"

namespace hl::storage_test {
namespace {

// ---- values in memory ----

class ObscuredMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The keys are shared by the whole process and some tests change them, so each test starts
        // by putting them back.
        ObscuredInt::SetCryptoKey(91919);
        ObscuredLong::SetCryptoKey(7777777777LL);
        ObscuredFloat::SetCryptoKey(3131);
        ObscuredString::SetCryptoKey("elevenchars");
        ObscuredCheatingDetector::Start([this] { ++detections; });
    }
    // The callback captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { ObscuredCheatingDetector::Stop(); }

    template <typename T>
    static bool BytesContain(const T& object, const void* needle, std::size_t size) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&object);
        // Tries every offset, aligned or not, and the bound keeps the last comparison inside the
        // object.
        for (std::size_t i = 0; i + size <= sizeof(T); ++i)
            if (std::memcmp(bytes + i, needle, size) == 0) return true;
        return false;
    }

    int detections = 0;
};

TEST_F(ObscuredMemoryTest, HonestUseReadsBackAndNeverFires) {
    ObscuredInt coins = 123456789;
    int plain = 123456789;
    EXPECT_FALSE(BytesContain(coins, &plain, sizeof plain));
    coins += 11;
    coins -= 1;
    ++coins;
    coins++;
    // 123456789 + 11 - 1 + 1 + 1 = 123456801.
    EXPECT_EQ(coins, 123456801);
    ObscuredInt copy = coins;
    ObscuredInt::SetCryptoKey(5);  // a new key leaves values written before it readable
    EXPECT_EQ(copy.Get(), 123456801);
    // Writing after the key change takes the new key, so the same object has now been read back
    // under both.
    copy = -3;
    EXPECT_EQ(copy + 0, -3);

    ObscuredLong score = std::int64_t{1} << 50;
    score += 1;
    EXPECT_EQ(score.Get(), (std::int64_t{1} << 50) + 1);
    ObscuredFloat speed = 1.25f;
    speed += 0.5f;
    EXPECT_EQ(speed.Get(), 1.75f);
    // NaN never equals itself, so a check that compared decoded values with == would raise a false
    // alarm here; the zero count at the end rules that out.
    ObscuredFloat nan = std::nanf("");
    EXPECT_TRUE(std::isnan(nan.Get()));

    ObscuredString name = "Pattern00";
    EXPECT_EQ(name.Get(), "Pattern00");
    name = "";
    EXPECT_EQ(name.Get(), "");
    ObscuredString::SetCryptoKey("anotherkey1");
    name = "Tail07";
    ObscuredString later = name;
    EXPECT_EQ(std::string(later), "Tail07");

    EXPECT_EQ(detections, 0);
}

template <typename T>
class ObscuredNumberTamperTest : public ObscuredMemoryTest {};
using NumberTypes = ::testing::Types<ObscuredInt, ObscuredLong, ObscuredFloat>;
TYPED_TEST_SUITE(ObscuredNumberTamperTest, NumberTypes);

TYPED_TEST(ObscuredNumberTamperTest, AnyFlippedBitIsCaughtOnRead) {
    static_assert(std::is_standard_layout_v<TypeParam>);
    // Bit 10, for example, is mask 4 in byte 1. The loop covers the full size of the object, so a
    // padding byte or a member left out of the check would make this test fail.
    for (std::size_t bit = 0; bit < sizeof(TypeParam) * 8; ++bit) {
        TypeParam value = static_cast<typename TypeParam::value_type>(1000);
        reinterpret_cast<unsigned char*>(&value)[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        // Armed again for every bit because the detector fires once per Start; the running total
        // therefore has to be the bit's index plus one.
        ObscuredCheatingDetector::Start([this] { ++this->detections; });
        (void)value.Get();
        ASSERT_EQ(this->detections, static_cast<int>(bit) + 1) << "bit " << bit;
    }
}

TEST_F(ObscuredMemoryTest, FiresOnceAndNotWhenStopped) {
    ObscuredInt a = 5;
    reinterpret_cast<unsigned char*>(&a)[4] ^= 1;
    (void)a.Get();
    (void)a.Get();
    // The value is still altered on the second read, but the first detection has already used up
    // the callback.
    EXPECT_EQ(detections, 1);
    ObscuredCheatingDetector::Stop();
    (void)a.Get();
    EXPECT_EQ(detections, 1);
}

TEST_F(ObscuredMemoryTest, AlteredStringCheckIsCaught) {
    ObscuredString s = "lastChar";
    // The check hash is the last member.
    reinterpret_cast<unsigned char*>(&s)[sizeof(ObscuredString) - 1] ^= 0x10;
    // Only the check was damaged, so the text itself still decodes: the alteration is reported,
    // yet the read returns the stored string and not an empty one.
    EXPECT_EQ(s.Get(), "lastChar");
    EXPECT_EQ(detections, 1);
}

// ---- protected preferences ----

class ObscuredPrefsTest : public StorageTest {
protected:
    // Runs one statement on obscured.sqlite from outside, as an editing player would.
    void Edit(const std::string& sql) {
        // Closing first lets go of the store's own connection, so the next read has to open the
        // file again and meets the edited row.
        SaveFile::CloseAll();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "obscured.sqlite").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // SQLite allocates the message and leaves it to the caller to free; when there was no
        // error the pointer is null and this does nothing.
        sqlite3_free(error);
        sqlite3_close(db);
    }
};

TEST_F(ObscuredPrefsTest, RoundTripsAndKeepsNamesValuesAndKeyOutOfTheFile) {
    ObscuredPrefs::SetInt("coin", 0x5eadbeef);
    // Negative and too large for 32 bits, so a lost sign or a cut to int would show.
    ObscuredPrefs::SetLong("best", -(std::int64_t{1} << 45));
    ObscuredPrefs::SetFloat("ratio", 0.3f);
    ObscuredPrefs::SetString("nick", "plainly-visible-name");
    ObscuredPrefs::Save();
    SaveFile::CloseAll();

    // The store is closed by now, so the search runs over what was really written, and the reads
    // further down have to come from disk as well.
    std::string file = ReadBytes(dir / "obscured.sqlite");
    const std::int32_t coin = 0x5eadbeef;
    for (std::string needle : {std::string("coin"), std::string("plainly-visible"), std::string("test-prefs-key"),
                               std::string(reinterpret_cast<const char*>(&coin), sizeof coin)}) {
        EXPECT_EQ(file.find(needle), std::string::npos) << needle;
    }

    EXPECT_EQ(ObscuredPrefs::GetInt("coin"), 0x5eadbeef);
    EXPECT_EQ(ObscuredPrefs::GetLong("best"), -(std::int64_t{1} << 45));
    EXPECT_EQ(ObscuredPrefs::GetFloat("ratio"), 0.3f);
    EXPECT_EQ(ObscuredPrefs::GetString("nick"), "plainly-visible-name");
    EXPECT_EQ(ObscuredPrefs::GetInt("absent", 4), 4);
    EXPECT_EQ(ObscuredPrefs::GetString("absent", "d"), "d");
    // Another type under the same name is a default with a warning, not an alarm.
    EXPECT_EQ(ObscuredPrefs::GetLong("coin", 8), 8);
    // Exactly one line: the type mismatch is warned about, while the absent names above return
    // their defaults silently.
    EXPECT_EQ(LinesAtLeast(spdlog::level::warn).size(), 1u);

    EXPECT_TRUE(ObscuredPrefs::HasKey("coin"));
    ObscuredPrefs::DeleteKey("coin");
    EXPECT_FALSE(ObscuredPrefs::HasKey("coin"));
    ObscuredPrefs::DeleteAll();
    EXPECT_FALSE(ObscuredPrefs::HasKey("nick"));
    EXPECT_EQ(alterations, 0);
}

TEST_F(ObscuredPrefsTest, AlteredStoredValueFiresTheCallbackAndReadsAsDefault) {
    struct Case {
        const char* name;
        // Holds the statement without its WHERE clause, which the loop adds so that a single row
        // is hit.
        std::string sql;
    };
    // Each edit aims at one of the two rows (their names are hashes): TARGET picks the first.
    const Case cases[] = {
        {"flipped byte", "UPDATE kv SET value = CAST(substr(value, 1, 10) || x'77' || substr(value, 12) AS BLOB)"},
        {"tag replaced", "UPDATE kv SET value = CAST(substr(value, 1, length(value) - 8) || zeroblob(8) AS BLOB)"},
        {"truncated", "UPDATE kv SET value = substr(value, 1, 5)"},
        {"plain integer", "UPDATE kv SET value = 999999"},
        {"other value copied in", "UPDATE kv SET value = (SELECT value FROM kv AS o WHERE o.key <> kv.key)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObscuredPrefs::DeleteAll();
        ObscuredPrefs::SetInt("coin", 250);
        ObscuredPrefs::SetInt("other", 99999);
        Edit(c.sql + " WHERE key = (SELECT key FROM kv ORDER BY key LIMIT 1)");
        // The count carries on from case to case. Unlike the detector for values in memory, this
        // callback has to fire again for each new alteration.
        int before = alterations;
        int a = ObscuredPrefs::GetInt("coin", -1);
        int b = ObscuredPrefs::GetInt("other", -1);
        EXPECT_EQ(alterations, before + 1);
        // Which name sorts first depends on its hash, so either may be the damaged one, but the
        // other must stay intact. The copied value was valid in its own row, so its rejection
        // shows that a value is tied to its name.
        EXPECT_TRUE((a == -1 && b == 99999) || (a == 250 && b == -1)) << a << " " << b;
    }
}

TEST_F(ObscuredPrefsTest, AnotherKeyFindsNothingAndRaisesNoAlarm) {
    ObscuredPrefs::SetInt("coin", 10);
    ObscuredPrefs::SetCryptoKey("another-key");
    EXPECT_FALSE(ObscuredPrefs::HasKey("coin"));  // names are keyed too: it is simply absent
    EXPECT_EQ(ObscuredPrefs::GetInt("coin", 0), 0);
    EXPECT_EQ(alterations, 0);
    ObscuredPrefs::SetCryptoKey("test-prefs-key");
    // Changing the key neither rewrites nor deletes rows, so going back to the old key finds the
    // value again.
    EXPECT_EQ(ObscuredPrefs::GetInt("coin", 0), 10);
}

// ---- speed-hack detector ----

class SpeedHackTest : public ::testing::Test {
public:
    using Clock = std::chrono::steady_clock;
    static_assert(Clock::is_steady);
    static_assert(std::is_same_v<SpeedHackDetector::TimePoint, Clock::time_point>,
                  "the detector reads the steady clock only; setting the wall clock cannot move it");

    SpeedHackTest() : detector({}, [this] { return now; }) { detector.Start([this] { ++detections; }); }

    // frames of the given real length, each reported as `speed` times as much game time.
    void Run(double seconds, double frame = 1.0 / 60.0, double speed = 1.0) {
        // Each step advances both clocks: at speed 3 and 60 frames a second, one real second
        // reports about three seconds of game time.
        for (double t = 0; t < seconds; t += frame) Frame(frame, frame * speed);
    }
    void Frame(double steadySeconds, double gameSeconds) {
        // The clock moves before Tick, so the detector sees the real time and the game time of the
        // same frame together.
        now += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(steadySeconds));
        detector.Tick(gameSeconds);
    }

    // Declared ahead of the detector, whose clock function reads it: members are initialised in
    // this order, so it has a value before Start runs.
    Clock::time_point now{std::chrono::hours(1000)};
    SpeedHackDetector detector;
    int detections = 0;
};

TEST_F(SpeedHackTest, HonestEventsNeverFire) {
    struct Case {
        const char* name;
        // A plain function pointer, which the lambdas below convert to only because they capture
        // nothing; the fixture is passed in instead.
        void (*events)(SpeedHackTest&);
    };
    const Case cases[] = {
        {"steady play", [](SpeedHackTest& t) { t.Run(20); }},
        {"sleep: steady clock +3600 s over one frame", [](SpeedHackTest& t) { t.Frame(3600, 1.0 / 60); }},
        {"slow frame of 2 s", [](SpeedHackTest& t) { t.Frame(2, 2); }},
        {"slow frame reported a little long", [](SpeedHackTest& t) { t.Frame(2, 2.05); }},
        {"resume seen by a game clock that counts suspend", [](SpeedHackTest& t) { t.Frame(1.0 / 60, 3600); }},
        {"frames that jitter", [](SpeedHackTest& t) {
             // Real and game time swap 3 ms and 30 ms, so both add up to 33 ms over two frames;
             // single frames are ten times off, but the sum is honest.
             for (int i = 0; i < 600; ++i) t.Frame(i % 2 ? 0.030 : 0.003, i % 2 ? 0.003 : 0.030);
         }},
        {"a 1 s burst, touching two windows", [](SpeedHackTest& t) { t.Run(1.0, 1.0 / 60, 3.0); }},
        {"sustained 1.4x", [](SpeedHackTest& t) { t.Run(20, 1.0 / 60, 1.4); }},
        {"background: no frames for an hour", [](SpeedHackTest& t) { t.Frame(3600, 0.0); }},
    };
    // Every case runs after and before ordinary play, so a window straddling the event is tested too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(2.5);
        c.events(*this);
        Run(5);
        EXPECT_EQ(detections, 0);
        // A detection stops the detector, so this also makes sure that the next case is really
        // being watched.
        EXPECT_TRUE(detector.IsRunning());
    }
}

TEST_F(SpeedHackTest, SustainedThreeTimesSpeedFiresOnce) {
    Run(1.5);
    Run(4.5, 1.0 / 60, 3.0);
    EXPECT_EQ(detections, 1);
    EXPECT_FALSE(detector.IsRunning());
    // Fast play goes on, but the detector stopped itself when it fired and counts nothing until
    // Start is called again.
    Run(10, 1.0 / 60, 3.0);
    EXPECT_EQ(detections, 1);
    detector.Start([this] { ++detections; });
    // Half the frame rate over the same real time, so detection cannot depend on the number of
    // frames.
    Run(4.5, 1.0 / 30, 3.0);
    EXPECT_EQ(detections, 2);
}

TEST_F(SpeedHackTest, SleepInTheMiddleOfFastPlayStartsTheCountAgain) {
    Run(2.2, 1.0 / 60, 3.0);
    Frame(3600, 1.0 / 60);
    Run(2.2, 1.0 / 60, 3.0);
    // The two fast stretches make 4.4 s together. The last run fires with only 3.7 s since the
    // sleep, so 4.4 s would have been enough had the count carried over.
    EXPECT_EQ(detections, 0);
    Run(1.5, 1.0 / 60, 3.0);
    EXPECT_EQ(detections, 1);
}

}  // namespace
}  // namespace hl::storage_test
