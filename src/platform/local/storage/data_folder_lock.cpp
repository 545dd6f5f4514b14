#include "platform/data_folder_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace hl {

namespace {

// SIGUSR1 would end a process without a handler, so only lock holders (which install it) get one.
constexpr int ComeForwardSignal = SIGUSR1;

std::atomic<bool>& ComeForwardRequested() {
    static std::atomic<bool> requested{false};
    return requested;
}

extern "C" void OnComeForwardSignal(int) { ComeForwardRequested().store(true, std::memory_order_relaxed); }

void InstallComeForwardHandler() {
    struct sigaction action {};
    action.sa_handler = OnComeForwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(ComeForwardSignal, &action, nullptr);
}

long ReadPid(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && pid > 0 ? pid : 0;
}

std::string ExeOf(long pid) {
    std::error_code ec;
    auto target = std::filesystem::read_symlink("/proc/" + (pid > 0 ? std::to_string(pid) : "self") + "/exe", ec);
    return ec ? std::string() : target.string();
}

}  // namespace

DataFolderLock::Status DataFolderLock::TryAcquire(const std::filesystem::path& folder) {
    Release();
    holderPid_ = 0;
    error_.clear();
    const std::filesystem::path file = folder / std::string(FileName);
    bool writable = true;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A read-only folder may still hold the file from an earlier launch; a read-only descriptor locks too.
        const int openError = errno;
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        writable = false;
        if (fd < 0) {
            error_ = std::strerror(openError);
            return Status::Failed;
        }
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        if (lockError == EWOULDBLOCK) {
            holderPid_ = ReadPid(fd);
            ::close(fd);
            return Status::Busy;
        }
        error_ = std::strerror(lockError);
        ::close(fd);
        return Status::Failed;
    }
    InstallComeForwardHandler();
    if (writable) {
        const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
        // Only the window request needs the id; the lock holds without it.
        const bool wrote = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
        static_cast<void>(wrote);
    }
    fd_ = fd;
    return Status::Held;
}

void DataFolderLock::Release() {
    if (fd_ < 0) return;
    // The file stays: removing it could let a third copy lock a new file while a second holds the old one.
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

bool DataFolderLock::RequestHolderComeForward() const {
    // Only a copy of this same program: the id may be stale, and the signal would end a stranger.
    if (holderPid_ <= 0 || holderPid_ == static_cast<long>(::getpid())) return false;
    const std::string self = ExeOf(0);
    if (self.empty() || ExeOf(holderPid_) != self) return false;
    return ::kill(static_cast<pid_t>(holderPid_), ComeForwardSignal) == 0;
}

bool DataFolderLock::TakeComeForwardRequest() {
    return ComeForwardRequested().exchange(false, std::memory_order_relaxed);
}

}  // namespace hl
