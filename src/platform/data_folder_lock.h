#pragma once
// One game per data folder: an exclusive lock (flock) on "<folder>/hoplark.lock", held while the
// process lives. Two copies on one folder would each write their own coin balance and the last
// writer would win, so the second copy stops before it opens a store.
//
// Tools beside a running game: those that only read the stores take no lock; those that would
// write try TryAcquire and, while the game holds the lock, exit quietly without writing. Replays
// and other batch runs use their own temporary data folders.
//
// The holder writes its process id into the file, so a second copy can name it and ask it to
// bring its window forward (RequestHolderComeForward); the holder's runtime polls
// TakeComeForwardRequest once a frame.
#include <filesystem>
#include <string>
#include <string_view>

namespace hl {

class DataFolderLock {
public:
    static constexpr std::string_view FileName = "hoplark.lock";

    enum class Status {
        Held,    // this process holds the folder
        Busy,    // another process holds it
        Failed,  // the lock file could not be made or locked (read-only folder, ...): see error()
    };

    DataFolderLock() = default;
    ~DataFolderLock() { Release(); }
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Never waits. A lock this object already holds is released first.
    Status TryAcquire(const std::filesystem::path& folder);
    void Release();
    bool held() const { return fd_ >= 0; }

    // After Busy: the holder's process id as it wrote it, or 0 when it has not written one yet.
    long holderPid() const { return holderPid_; }
    // After Failed: why, in a few words.
    const std::string& error() const { return error_; }

    // After Busy: asks the holder (only when it is this same program) to bring its window forward.
    bool RequestHolderComeForward() const;
    // True once for each request received since the last call (any thread may have received it).
    static bool TakeComeForwardRequest();

private:
    int fd_ = -1;
    long holderPid_ = 0;
    std::string error_;
};

}  // namespace hl
