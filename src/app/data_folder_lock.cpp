/*
 * Takes a non-blocking exclusive flock on a file in the data folder; the returned object owns the
 * descriptor.
 */
#include "app/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace hl {

std::unique_ptr<DataFolderLock> DataFolderLock::TryAcquire(const std::string& dataDir) {
    const std::string path = dataDir + "/hoplark.lock";
    // O_CLOEXEC: a started program that inherited the descriptor would keep the lock held after
    // its owner closed it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace hl
