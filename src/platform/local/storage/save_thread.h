#pragma once
// The save thread: it makes the stores' logs durable (fdatasync) after writes that returned once they
// reached the OS, so a frame never waits for the disk. A killed process keeps everything that reached
// the OS; only power loss needs the sync, and it loses at most what the thread had not flushed yet.
//
// The game thread only sets a flag and wakes the thread (no lock, no allocation); registering a log
// (when a store opens) and FlushAll (purchases and claims) take a short lock the thread never holds
// across a sync. A failed sync is logged once a log and counted in StoreProblems(), as failed writes are.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace hl::storage {

// One store's write-ahead log. Each thread syncs it through its own descriptor.
class LogFile {
public:
    LogFile(std::filesystem::path log, std::string displayName);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    friend class SaveThread;
    struct Handle {
        int fd = -1;
        bool failureLogged = false;
    };
    // False (logged once, counted) when the log could not be synced.
    bool Sync(Handle& handle, bool onSaveThread);

    std::filesystem::path path_;
    std::string displayName_;
    std::atomic<bool> written_{false};  // written since the save thread last took it
    std::atomic<bool> retired_{false};  // its store closed: closing synced it
    Handle gameThread_;
    Handle saveThread_;
};

class SaveThread {
public:
    // Started with the first store that opens; stopped (final flush, joined) by Stop or at exit.
    static std::shared_ptr<LogFile> Register(std::filesystem::path log, std::string displayName);
    // The store closed: SQLite's close checkpoints and syncs, so the thread forgets the log.
    static void Retire(const std::shared_ptr<LogFile>& log);
    // A write reached the OS: the save thread syncs it soon. Never blocks.
    static void Written(LogFile& log) noexcept;
    // Syncs every open store's log on the calling thread before it returns; false when one failed.
    static bool FlushAll();
    // Syncs one log on the calling thread (a durable transaction's commit).
    static bool FlushNow(LogFile& log);
    // Flushes what is pending and joins the thread; the next Register starts it again.
    static void Stop();
    // The save thread's round for one log: syncs it when it was written since the last round.
    static void FlushPending(LogFile& log);
};

// For tests: called after every successful sync of a log with its size then and whether the save
// thread made it. Set it while no store is open.
using SyncObserver = std::function<void(const std::filesystem::path& log, std::uintmax_t bytes, bool onSaveThread)>;
void SetSyncObserver(SyncObserver observer);
// For tests: every sync fails as a failing disk makes it fail.
void SimulateSyncFailure(bool on);

}  // namespace hl::storage
