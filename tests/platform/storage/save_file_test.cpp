/*
 * Runs the save file, the preferences and the protected preferences against real SQLite files in
 * the fixture's folder. A typical test writes through the public calls, calls CloseAll to stand in
 * for quitting the game, may change a closed file from outside, then reads again, which reopens
 * the store. Results are judged by the returned values, by the files left in the folder and by the
 * log lines the fixture collects. Spoiling a file or simulating a failed open needs the stores
 * closed first, because an open store keeps its connection. Log and problem counts are totals
 * within a test, so the order of calls matters to the expected numbers.
 */
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/local/storage/kv_store.h"
#include "storage_fixture.h"
#include "support/small_disk.h"

namespace hl::storage_test {
namespace {

// None is -1, so as a default it cannot be mistaken for the stored Second, which has the value 1.
enum class Mode { None = -1, First, Second, End };

// The defaulted comparison covers all four fields, so a record that loses one of them on the way
// through the store fails the test.
struct Entry {
    std::string userId;
    std::string name;
    int rank = -1;
    std::int64_t score = -1;
    friend bool operator==(const Entry&, const Entry&) = default;
};
// Generates the JSON conversions, which have to sit in Entry's own namespace to be found. Reading
// demands every listed field with a fitting type and throws otherwise, which is what makes a
// partial record unreadable further down.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Entry, userId, name, rank, score)

using SaveFileTest = StorageTest;

TEST_F(SaveFileTest, EveryKindRoundTripsSurvivesReopenAndAbsentKeysGiveDefaults) {
    const Entry entry{"u-1", "Zoë \"top\"", 3, 9'000'000'000LL};
    // Quotes, SQL text, a newline and a three-byte UTF-8 character: the value has to come back
    // byte for byte, which it would not if it were pasted into a statement unescaped.
    const std::string tricky = "it's'; DROP TABLE kv; --\n\xea\xb0\x80";
    EXPECT_TRUE(SaveFile::Save("i", -42));
    // 2^40 needs more than 32 bits, so a store that narrowed integers to int would lose it.
    EXPECT_TRUE(SaveFile::Save("l", std::int64_t{1} << 40));
    EXPECT_TRUE(SaveFile::Save("b", true));
    EXPECT_TRUE(SaveFile::Save("f", 0.1f));
    EXPECT_TRUE(SaveFile::Save("s", tricky));
    EXPECT_TRUE(SaveFile::Save("lit", "Tail07"));
    EXPECT_TRUE(SaveFile::Save("e", Mode::Second));
    EXPECT_TRUE(SaveFile::Save("r", entry));
    EXPECT_TRUE(SaveFile::Save("i", 7));  // overwrite

    // The first pass reads from the session that wrote the values. The CloseAll ending it makes
    // the second pass read what the reopened file holds.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same session" : "after reopening");
        EXPECT_EQ(SaveFile::Load("i", 0), 7);
        EXPECT_EQ(SaveFile::Load<std::int64_t>("l", 0), std::int64_t{1} << 40);
        EXPECT_TRUE(SaveFile::Load("b", false));
        // Compared exactly, not within a tolerance: a float widened to double and narrowed back
        // keeps its value, so no rounding is acceptable here.
        EXPECT_EQ(SaveFile::Load("f", 0.0f), 0.1f);
        EXPECT_EQ(SaveFile::Load<std::string>("s", ""), tricky);
        EXPECT_EQ(SaveFile::Load("lit", "Tail00"), "Tail07");
        EXPECT_EQ(SaveFile::Load("e", Mode::None), Mode::Second);
        EXPECT_EQ(SaveFile::Load("r", Entry{}), entry);
        SaveFile::CloseAll();
    }

    EXPECT_EQ(SaveFile::Load("absent", 1), 1);
    EXPECT_EQ(SaveFile::Load<std::int64_t>("absent", -5), -5);
    EXPECT_FALSE(SaveFile::Load("absent", false));
    EXPECT_EQ(SaveFile::Load("absent", "Pattern00"), "Pattern00");
    EXPECT_EQ(SaveFile::Load("absent", Mode::First), Mode::First);
    EXPECT_EQ(SaveFile::Load("absent", Entry{}), Entry{});
    EXPECT_FALSE(SaveFile::KeyExists("absent"));
    // A missing key is a normal case and must stay quiet, unlike a value of the wrong kind.
    EXPECT_TRUE(LinesAtLeast(spdlog::level::warn).empty());
}

TEST_F(SaveFileTest, ValueOfAnotherKindOrOutOfRangeGivesDefaultWithWarning) {
    SaveFile::Save("text", std::string("12"));
    SaveFile::Save("big", std::int64_t{1} << 40);
    SaveFile::Save("notRecord", 5);
    SaveFile::Save("badRecord", nlohmann::json{{"userId", 3}});  // right kind, wrong shape
    EXPECT_EQ(SaveFile::Load("text", 1), 1);
    // Cutting 2^40 down to 32 bits would give 0. The expected 2 shows the default is used instead
    // of a truncated number.
    EXPECT_EQ(SaveFile::Load("big", 2), 2);
    EXPECT_EQ(SaveFile::Load("notRecord", Entry{}), Entry{});
    EXPECT_EQ(SaveFile::Load("badRecord", Entry{}), Entry{});
    // One warning for each of the four loads above.
    EXPECT_EQ(LinesAtLeast(spdlog::level::warn).size(), 4u);
    // Integer kinds read as one another when the value fits.
    SaveFile::Save("small64", std::int64_t{12});
    EXPECT_EQ(SaveFile::Load("small64", 0), 12);
}

TEST_F(SaveFileTest, DeleteKeyAndDeleteFile) {
    SaveFile::Save("a", 1);
    SaveFile::Save("b", 2);
    // The third argument picks the file; without it the calls in these tests go to SaveData.
    SaveFile::Save("other", 3, "Other");
    EXPECT_TRUE(SaveFile::KeyExists("a"));
    EXPECT_TRUE(SaveFile::DeleteKey("a"));
    EXPECT_FALSE(SaveFile::KeyExists("a"));
    EXPECT_TRUE(SaveFile::KeyExists("b"));

    EXPECT_TRUE(SaveFile::DeleteFile("SaveData"));
    EXPECT_FALSE(std::filesystem::exists(dir / "SaveData.sqlite"));
    // The write-ahead log has to go with the main file, since it can hold committed rows of its
    // own.
    EXPECT_FALSE(std::filesystem::exists(dir / "SaveData.sqlite-wal"));
    EXPECT_FALSE(SaveFile::KeyExists("b"));
    EXPECT_EQ(SaveFile::Load("other", 0, "Other"), 3);  // other files are untouched

    SaveFile::Save("c", 4);  // the file comes back on the next write
    SaveFile::CloseAll();
    EXPECT_EQ(SaveFile::Load("c", 0), 4);
    // The recreated file holds only what was written after the deletion; the old rows do not
    // return with it.
    EXPECT_FALSE(SaveFile::KeyExists("b"));
}

// Loads in the body share one view of the file, yet a save made there must not wait for the body
// to end. A second raw connection acts as the outside observer for both halves of that rule.
TEST_F(SaveFileTest, ReadsTogetherShareOneSnapshotOnlyWhileTheBodyRunsAndWritesInItCommitAtOnce) {
    SaveFile::Save("a", 1);
    SaveFile::Save("b", 2);
    sqlite3* other = nullptr;  // another connection, as another process would see the file
    ASSERT_EQ(sqlite3_open((dir / "SaveData.sqlite").c_str(), &other), SQLITE_OK);
    // Prepares and finalizes a statement per call, so no read stays open on this connection and
    // each call sees the latest commit. A key that is not there gives -1.
    auto otherReads = [&](const char* key) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(other, "SELECT value FROM kv WHERE key = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        const std::int64_t value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return value;
    };
    int a = 0, b = 0;
    std::int64_t seenElsewhere = -1;
    SaveFile::ReadTogether("SaveData", [&] {
        a = SaveFile::Load("a", 0);
        // Were this save held back in a transaction until the body ended, the other connection
        // would read -1 on the next line instead of 3.
        SaveFile::Save("c", 3);
        seenElsewhere = otherReads("c");  // on disk before the body ends
        b = SaveFile::Load("b", 0);
    });
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(seenElsewhere, 3);
    // The snapshot ends with the body: a later change from elsewhere is read.
    SaveFile::ReadTogether("SaveData", [&] { EXPECT_EQ(SaveFile::Load("a", 0), 1); });
    ASSERT_EQ(sqlite3_exec(other, "UPDATE kv SET value = 5 WHERE key = 'a'", nullptr, nullptr, nullptr), SQLITE_OK);
    // Reading 5 shows that neither the old snapshot nor a remembered value of 1 outlives the body.
    EXPECT_EQ(SaveFile::Load("a", 0), 5);
    sqlite3_close(other);
    // Closing the stores in the body is safe; the next read opens them again.
    SaveFile::ReadTogether("SaveData", [] { SaveFile::CloseAll(); });
    EXPECT_EQ(SaveFile::Load("c", 0), 3);
    EXPECT_TRUE(sink->lines.empty());
}

TEST_F(SaveFileTest, FileNamesThatCouldLeaveTheDirectoryAreRefused) {
    // Besides paths and a hidden name, the list has "prefs" and "obscured", whose files belong to
    // the other two stores; a save file of that name would share theirs.
    for (std::string_view bad : {"../escape", "/tmp/abs", "", "prefs", "obscured", ".hidden", "a/b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SaveFile::Save("k", 1, bad));
        EXPECT_EQ(SaveFile::Load("k", 9, bad), 9);
    }
    // Where "../escape" would have landed had it been joined to the folder.
    EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "escape.sqlite"));
    // Seven names with one save and one load each make 14 errors: every refusal is logged, with no
    // merging of repeats.
    EXPECT_EQ(LinesAtLeast(spdlog::level::err).size(), 14u);
}

TEST_F(SaveFileTest, PreferencesRoundTripAndDelete) {
    Preferences::SetInt("daily_c_d", 20500);
    Preferences::SetFloat("volume", 0.75f);
    Preferences::SetString("daily_c_to", "3,0,5");
    Preferences::Save();
    SaveFile::CloseAll();
    EXPECT_EQ(Preferences::GetInt("daily_c_d", -1), 20500);
    EXPECT_EQ(Preferences::GetFloat("volume", 0.0f), 0.75f);
    EXPECT_EQ(Preferences::GetString("daily_c_to"), "3,0,5");
    EXPECT_EQ(Preferences::GetInt("daily_c_stJumpDailyTotal", -1), -1);
    EXPECT_EQ(Preferences::GetString("skylet.coin01", "fallback"), "fallback");
    // The stored text is not parsed, even in part: "3,0,5" gives the default 8, not 3.
    EXPECT_EQ(Preferences::GetInt("daily_c_to", 8), 8);  // a string read as int

    EXPECT_TRUE(Preferences::HasKey("volume"));
    Preferences::DeleteKey("volume");
    EXPECT_FALSE(Preferences::HasKey("volume"));
    Preferences::DeleteAll();
    EXPECT_FALSE(Preferences::HasKey("daily_c_d"));
    // DeleteAll empties the store but leaves its file in place, unlike SaveFile::DeleteFile.
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.sqlite"));
    EXPECT_FALSE(SaveFile::KeyExists("daily_c_d"));  // the save file is a separate store
}

// How a file on disk can be spoiled between two launches.
struct Damage {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Called while the stores are closed, on the main database file.
    void (*apply)(const std::filesystem::path& file);
};

// The bytes follow a fixed formula, so each run sees the same file. The first one is 0x5a, 'Z',
// where a SQLite file begins with 'S', so the file is not recognised as a database.
void Garbage(const std::filesystem::path& file) {
    std::string junk(5000, '\0');
    for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) ^ 0x5a);
    StorageTest::WriteBytes(file, junk);
}
// The header survives, so the file still looks like a database at its start while later pages are
// gone.
void Truncated(const std::filesystem::path& file) {
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
}
// Overwrites exactly the 100 bytes of SQLite's file header and leaves the rest of the first page
// and all others as they were. The file must be at least that long.
void HeaderSmashed(const std::filesystem::path& file) {
    std::string bytes = StorageTest::ReadBytes(file);
    for (std::size_t i = 0; i < 100; ++i) bytes[i] = 'x';
    StorageTest::WriteBytes(file, bytes);
}
// A healthy database whose kv table has the wrong columns. SQLite opens it without complaint, so
// only a look at the table's layout can tell that it is not a store.
void ForeignDatabase(const std::filesystem::path& file) {
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE kv(a, b); INSERT INTO kv VALUES(1, 2);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A failing disk or another program can leave a store that held data empty.
void ZeroBytes(const std::filesystem::path& file) { std::filesystem::resize_file(file, 0); }
// Creating and dropping a table forces SQLite to write a real first page. Opening and closing
// alone would leave no content, which is the ZeroBytes case again.
void Emptied(const std::filesystem::path& file) {
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t(a); DROP TABLE t;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

class DamagedFileTest : public StorageTest, public ::testing::WithParamInterface<Damage> {};

// All three stores are spoiled the same way in one run, so each kind of damage is tried on each
// store.
TEST_P(DamagedFileTest, IsMovedAsideWithOneLogLineAndEveryStoreStartsFromDefaults) {
    // Enough rows for several pages, so truncation cuts into the table.
    for (int i = 0; i < 300; ++i) {
        std::string key = "key" + std::to_string(i);
        SaveFile::Save(key, std::string(40, 'v'));
        Preferences::SetString(key, std::string(40, 'v'));
        ObscuredPrefs::SetString(key, std::string(40, 'v'));
    }
    SaveFile::Save("bestScore", std::int64_t{777});
    Preferences::SetInt("daily_c_d", 5);
    ObscuredPrefs::SetInt("coin", 55);
    SaveFile::CloseAll();  // checkpoints: every value is now in the main files

    struct Store {
        const char* file;
        const char* display;
    };
    const Store stores[] = {{"SaveData.sqlite", "Save file SaveData"},
                            {"prefs.sqlite", "Preferences file"},
                            {"obscured.sqlite", "Protected preferences file"}};
    for (const Store& s : stores) GetParam().apply(dir / s.file);

    // These three reads open the stores in the order of the array above, which is why errors[i]
    // can be matched with stores[i] below.
    EXPECT_EQ(SaveFile::Load<std::int64_t>("bestScore", 0), 0);
    EXPECT_EQ(Preferences::GetInt("daily_c_d", -1), -1);
    EXPECT_EQ(ObscuredPrefs::GetInt("coin", 0), 0);
    EXPECT_EQ(alterations, 0);  // a damaged file is not tampering

    auto errors = LinesAtLeast(spdlog::level::warn);
    ASSERT_EQ(errors.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(errors[i]);
        std::string aside = (dir / stores[i].file).string() + ".damaged-1";
        EXPECT_TRUE(errors[i].starts_with(std::string(stores[i].display) + " was damaged ("));
        EXPECT_TRUE(errors[i].ends_with("has been moved aside to " + aside + "; starting from defaults."));
        EXPECT_TRUE(std::filesystem::exists(aside));
    }

    // The fresh stores work and keep what is written next.
    SaveFile::Save("bestScore", std::int64_t{9});
    ObscuredPrefs::SetInt("coin", 3);
    SaveFile::CloseAll();
    EXPECT_EQ(SaveFile::Load<std::int64_t>("bestScore", 0), 9);
    EXPECT_EQ(ObscuredPrefs::GetInt("coin", 0), 3);
    // Still three: the replacement files passed the check when reopened, so none was moved aside a
    // second time.
    EXPECT_EQ(LinesAtLeast(spdlog::level::warn).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedFileTest,
                         ::testing::Values(Damage{"Garbage", Garbage}, Damage{"Truncated", Truncated},
                                           Damage{"HeaderSmashed", HeaderSmashed},
                                           Damage{"ForeignDatabase", ForeignDatabase},
                                           Damage{"ZeroBytes", ZeroBytes}, Damage{"Emptied", Emptied}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFileTest, NullValueReadsAsDefaultWithOneWarningPerKeyInEveryStore) {
    SaveFile::Save("bestScore", std::int64_t{777});
    Preferences::SetInt("daily_c_d", 5);
    ObscuredPrefs::SetInt("coin", 204);
    SaveFile::CloseAll();
    for (const char* file : {"SaveData.sqlite", "prefs.sqlite", "obscured.sqlite"}) {
        sqlite3* db = nullptr;
        sqlite3_open((dir / file).c_str(), &db);
        // The rows and their keys remain and only the values go, so this is neither a missing key
        // nor a damaged file.
        sqlite3_exec(db, "UPDATE kv SET value = NULL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Reading twice and still finding three warnings shows that a key is reported once, not at
    // each read.
    for (int read = 0; read < 2; ++read) {
        EXPECT_EQ(SaveFile::Load<std::int64_t>("bestScore", 0), 0);
        EXPECT_EQ(Preferences::GetInt("daily_c_d", -1), -1);
        EXPECT_EQ(ObscuredPrefs::GetInt("coin", 0), 0);
    }
    auto warnings = LinesAtLeast(spdlog::level::warn);
    ASSERT_EQ(warnings.size(), 3u) << ::testing::PrintToString(warnings);
    EXPECT_EQ(warnings[0], "Save file SaveData: \"bestScore\" holds no value (NULL); using the default.");
    EXPECT_EQ(warnings[1], "Preferences file: \"daily_c_d\" holds no value (NULL); using the default.");
    EXPECT_TRUE(warnings[2].starts_with("Protected preferences file: \"")) << warnings[2];
    EXPECT_EQ(alterations, 0);
}

TEST_F(SaveFileTest, AStoreThatCouldNotBeOpenedRefusesWritesUntilTheNextLaunch) {
    SaveFile::Save("bestScore", std::int64_t{777});
    SaveFile::CloseAll();
    // Set while the store is closed, so that the next load is the call that tries to open the file
    // and fails.
    storage::SimulateOpenFailure(true);
    EXPECT_EQ(SaveFile::Load<std::int64_t>("bestScore", 0), 0);
    storage::SimulateOpenFailure(false);  // the disk has room again
    // Refused although opening would now succeed. The load above returned 0 in place of 777, and
    // saving progress built on that default would overwrite the real value.
    EXPECT_FALSE(SaveFile::Save("bestScore", std::int64_t{5}));
    EXPECT_FALSE(SaveFile::KeyExists("bestScore"));
    // The failed open and the refused save count as one problem together.
    EXPECT_EQ(SaveFile::ProblemCount(), 1);
    auto errors = LinesAtLeast(spdlog::level::warn);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0],
              "Save file SaveData could not be opened (database or disk is full (simulated)); it stays closed for "
              "the rest of this session, so nothing it holds is overwritten, and progress made now is not kept.");
    SaveFile::CloseAll();  // next launch
    EXPECT_EQ(SaveFile::ProblemCount(), 0);
    // The original value is intact once CloseAll has ended the session and the store may open
    // again.
    EXPECT_EQ(SaveFile::Load<std::int64_t>("bestScore", 0), 777);
}

// A disk that fills while the game runs: every failed write counts as a problem (the player is told),
// commits included, but each store names the fault once until a write works again.
TEST_F(SaveFileTest, WritesOnAFullDiskAreCountedEveryTimeAndLoggedOncePerFault) {
    SaveFile::Save("bestScore", std::int64_t{1});
    ObscuredPrefs::SetInt("coin", 10);
    {
        // Writes fail for as long as this object lives, hence the inner block: its end gives the
        // disk room again.
        testsupport::FullDiskWrites full;
        for (int i = 0; i < 20; ++i) {
            EXPECT_FALSE(SaveFile::Save("bestScore", std::int64_t{100 + i}));
            ObscuredPrefs::SetInt("coin", 20 + i);
        }
        ObscuredPrefs::Batch batch;
        EXPECT_FALSE(batch.SetInt("coin", 99).SetString("grant_reward_0", "{}").Commit());
        EXPECT_FALSE(SaveFile::DeleteKey("bestScore"));
        // 20 saves, 20 coin writes, one commit and one delete: 42. A batch counts once however
        // many keys it sets.
        EXPECT_EQ(SaveFile::ProblemCount(), 42);
        const auto lines = LinesAtLeast(spdlog::level::warn);
        // Each store had 21 failures but logged one line, SaveData's first because its save comes
        // first in the loop.
        ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find("Save file SaveData: could not write \"bestScore\" (database or disk is full"),
                  std::string::npos)
            << lines[0];
        EXPECT_NE(lines[1].find("not logged until one succeeds"), std::string::npos) << lines[1];
    }
    // Nothing was half written, and once there is room the stores work and a new fault is named again.
    EXPECT_EQ(SaveFile::Load<std::int64_t>("bestScore", 0), 1);
    // The value from before the disk filled. With the missing grant key below it shows that the
    // failed batch left neither of its two parts behind.
    EXPECT_EQ(ObscuredPrefs::GetInt("coin", 0), 10);
    EXPECT_FALSE(ObscuredPrefs::HasKey("grant_reward_0"));
    // This success ends the first fault for the save file, so the next failure is logged again.
    EXPECT_TRUE(SaveFile::Save("bestScore", std::int64_t{2}));
    sink->lines.clear();
    testsupport::FullDiskWrites fullAgain;
    EXPECT_FALSE(SaveFile::Save("bestScore", std::int64_t{3}));
    EXPECT_FALSE(SaveFile::Save("bestScore", std::int64_t{4}));
    EXPECT_EQ(LinesAtLeast(spdlog::level::warn).size(), 1u);
}

TEST_F(SaveFileTest, ASecondDamagedFileGetsTheNextNameAndTakesItsLogAlong) {
    SaveFile::Save("k", 1);
    SaveFile::CloseAll();
    // Done only after CloseAll, so that the next load has to open the spoiled file and finds the
    // damage.
    Garbage(dir / "SaveData.sqlite");
    EXPECT_EQ(SaveFile::Load("k", 0), 0);
    SaveFile::Save("k", 2);
    SaveFile::CloseAll();
    Garbage(dir / "SaveData.sqlite");
    Garbage(dir / "SaveData.sqlite-wal");  // a log left beside the damaged file goes aside with it
    EXPECT_EQ(SaveFile::Load("k", 0), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "SaveData.sqlite.damaged-1"));
    EXPECT_TRUE(std::filesystem::exists(dir / "SaveData.sqlite.damaged-2"));
    // The number goes before "-wal", so the log keeps the name SQLite expects beside
    // "SaveData.sqlite.damaged-2".
    EXPECT_TRUE(std::filesystem::exists(dir / "SaveData.sqlite.damaged-2-wal"));
    SaveFile::Save("k", 3);
    SaveFile::CloseAll();
    EXPECT_EQ(SaveFile::Load("k", 0), 3);
    // One line per incident: the log file moved along with the second one adds none.
    EXPECT_EQ(LinesAtLeast(spdlog::level::warn).size(), 2u);
}

}  // namespace
}  // namespace hl::storage_test
