// What reaches the disk when: coin writes return once they are in the OS and the save thread syncs
// them; transactions (purchases, claims) and Flush are synced before they return. A power cut cannot
// be made here, so these watch every sync of a store's log and compare its size then with the size
// the writes left: a log synced at its full size holds everything written before the sync.
#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/local/storage/kv_store.h"
#include "platform/local/storage/save_thread.h"
#include "storage_fixture.h"

namespace hl::storage_test {
namespace {

struct Sync {
    std::filesystem::path log;
    std::uintmax_t bytes;
    bool onSaveThread;
};

class DurabilityTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        storage::SetSyncObserver([this](const std::filesystem::path& log, std::uintmax_t bytes, bool onSaveThread) {
            std::lock_guard lock(mutex_);
            syncs_.push_back({log, bytes, onSaveThread});
        });
    }
    void TearDown() override {
        storage::SimulateSyncFailure(false);
        SaveFile::CloseAll();  // joins the save thread before the observer goes
        storage::SetSyncObserver(nullptr);
        StorageTest::TearDown();
    }

    std::filesystem::path Log(const char* store) const { return dir / (std::string(store) + ".sqlite-wal"); }
    std::uintmax_t LogSize(const char* store) const { return std::filesystem::file_size(Log(store)); }

    std::vector<Sync> Syncs() {
        std::lock_guard lock(mutex_);
        return syncs_;
    }
    void ClearSyncs() {
        std::lock_guard lock(mutex_);
        syncs_.clear();
    }
    int GameThreadSyncs(const char* store) {
        int n = 0;
        for (const Sync& s : Syncs()) n += !s.onSaveThread && s.log == Log(store);
        return n;
    }
    // The largest size at which `store`'s log was synced, by either thread.
    std::uintmax_t SyncedSize(const char* store) {
        std::uintmax_t most = 0;
        for (const Sync& s : Syncs())
            if (s.log == Log(store)) most = std::max(most, s.bytes);
        return most;
    }
    // Waits (up to 10 s, a loaded host) for the save thread to sync `store`'s log at `bytes`.
    bool SaveThreadReaches(const char* store, std::uintmax_t bytes) {
        for (int i = 0; i < 1000; ++i) {
            for (const Sync& s : Syncs())
                if (s.onSaveThread && s.log == Log(store) && s.bytes >= bytes) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    std::mutex mutex_;
    std::vector<Sync> syncs_;
};

TEST_F(DurabilityTest, CoinWritesReturnUnsyncedAndTheSaveThreadSyncsThemSoon) {
    ObscuredPrefs::SetInt("coin", 0);
    ClearSyncs();
    for (int coin = 1; coin <= 30; ++coin) ObscuredPrefs::SetInt("coin", coin);
    EXPECT_EQ(GameThreadSyncs("obscured"), 0) << "a coin write waited for the disk on the calling thread";
    EXPECT_TRUE(SaveThreadReaches("obscured", LogSize("obscured")));
    SaveFile::Save("bestScore", std::int64_t{42});
    EXPECT_EQ(GameThreadSyncs("SaveData"), 0);
    EXPECT_TRUE(SaveThreadReaches("SaveData", LogSize("SaveData")));
    EXPECT_EQ(SaveFile::ProblemCount(), 0);
}

TEST_F(DurabilityTest, PurchasesAndFlushAreOnDiskBeforeTheyReturn) {
    ObscuredPrefs::SetInt("coin", 5);
    SaveFile::Save("userLv", 3);
    struct Case {
        const char* name;
        const char* store;
        std::function<bool()> step;
    } cases[] = {
        {"a grant committed with its coins", "obscured",
         [] { return ObscuredPrefs::Batch().SetInt("coin", 4005).SetString("grant_t1", "{}").Commit(); }},
        {"a second grant", "obscured",
         [] { return ObscuredPrefs::Batch().SetInt("coin", 8005).SetString("grant_t2", "{}").Commit(); }},
        {"a save-file write then Flush", "SaveData",
         [] { return SaveFile::Save("buyNoAds", true) && SaveFile::Flush(); }},
        {"a coin write then Flush", "obscured", [] {
             ObscuredPrefs::SetInt("coin", 8105);
             return SaveFile::Flush();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSyncs();
        ASSERT_TRUE(c.step());
        // Synced by the caller itself, at the size the step left: nothing it wrote waits for the thread.
        EXPECT_GE(GameThreadSyncs(c.store), 1);
        std::uintmax_t synced = 0;
        for (const Sync& s : Syncs())
            if (!s.onSaveThread && s.log == Log(c.store)) synced = std::max(synced, s.bytes);
        EXPECT_EQ(synced, LogSize(c.store));
    }
    EXPECT_EQ(SaveFile::ProblemCount(), 0);
}

TEST_F(DurabilityTest, CloseAllEndsWithAFlushOfTheLastWrites) {
    for (int coin = 1; coin <= 10; ++coin) ObscuredPrefs::SetInt("coin", coin);
    const std::uintmax_t written = LogSize("obscured");
    SaveFile::CloseAll();
    EXPECT_GE(SyncedSize("obscured"), written);
    EXPECT_EQ(ObscuredPrefs::GetInt("coin", 0), 10);
}

TEST_F(DurabilityTest, AFailedSyncReachesTheSaveProblemCountAndLogsOnce) {
    ObscuredPrefs::SetInt("coin", 1);
    ASSERT_TRUE(SaveThreadReaches("obscured", LogSize("obscured")));
    auto flushErrors = [this] {
        int n = 0;
        for (const std::string& line : LinesAtLeast(spdlog::level::err))
            n += line.find("could not be flushed") != std::string::npos;
        return n;
    };

    storage::SimulateSyncFailure(true);
    // On the calling thread: every failure counts, one line names the fault.
    EXPECT_FALSE(SaveFile::Flush());
    EXPECT_FALSE(SaveFile::Flush());
    const int afterFlushes = SaveFile::ProblemCount();
    EXPECT_GE(afterFlushes, 2);
    EXPECT_EQ(flushErrors(), 1);
    // On the save thread: a coin write's sync fails there and is counted the same way.
    ObscuredPrefs::SetInt("coin", 2);
    for (int i = 0; i < 1000 && SaveFile::ProblemCount() == afterFlushes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(SaveFile::ProblemCount(), afterFlushes);

    storage::SimulateSyncFailure(false);
    EXPECT_TRUE(SaveFile::Flush());
    bool recovered = false;
    for (const std::string& line : LinesAtLeast(spdlog::level::info))
        recovered = recovered || line.find("flushes to disk succeed again") != std::string::npos;
    EXPECT_TRUE(recovered);
    // The write itself stands: only its trip to the disk failed.
    EXPECT_EQ(ObscuredPrefs::GetInt("coin", 0), 2);
}

}  // namespace
}  // namespace hl::storage_test
