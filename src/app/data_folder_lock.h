#pragma once
// An advisory lock on "<data folder>/hoplark.lock", held by a running game for its whole run, so a
// reminder delivery started by a user timer can tell that the game is there and leave it the work.
#include <memory>
#include <string>

namespace hl {

class DataFolderLock {
public:
    // Nothing when another process holds the lock (or the file cannot be opened).
    static std::unique_ptr<DataFolderLock> TryAcquire(const std::string& dataDir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace hl
