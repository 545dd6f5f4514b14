#include "platform/local/storage/save_thread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/local/storage/kv_store.h"

namespace hl::storage {

namespace {

struct Worker {
    std::mutex mutex;  // the list of logs and the thread's start and stop; never held across a sync
    std::vector<std::shared_ptr<LogFile>> logs;
    std::thread thread;
    bool stopping = false;
    // 32 bits: waits and wakes on it are plain futex calls, with no lock behind them.
    std::atomic<std::uint32_t> wakes{0};
    bool exitHookSet = false;
};

// Never destroyed: stores closed by static destructors at exit still retire their logs here.
Worker& TheWorker() {
    static Worker* worker = new Worker;
    return *worker;
}

std::mutex& ObserverMutex() {
    static std::mutex m;
    return m;
}
SyncObserver& Observer() {
    static SyncObserver observer;
    return observer;
}
std::atomic<bool> haveObserver{false};
std::atomic<bool> syncFailureSimulated{false};

// A new log's name is durable only once its directory is synced.
void SyncDirectory(const std::filesystem::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void Wake(Worker& w) {
    w.wakes.fetch_add(1, std::memory_order_release);
    w.wakes.notify_one();
}

void Run(Worker& w) {
    std::uint32_t seen = w.wakes.load(std::memory_order_acquire);
    std::vector<std::shared_ptr<LogFile>> batch;
    // A round first: writes made before the thread took its first count have woken nobody.
    for (;;) {
        bool last = false;
        {
            std::lock_guard lock(w.mutex);
            last = w.stopping;
            batch = w.logs;
        }
        for (const auto& log : batch) SaveThread::FlushPending(*log);
        batch.clear();
        if (last) return;
        w.wakes.wait(seen, std::memory_order_acquire);
        seen = w.wakes.load(std::memory_order_acquire);
    }
}

void StopAtExit() { SaveThread::Stop(); }

}  // namespace

LogFile::LogFile(std::filesystem::path log, std::string displayName)
    : path_(std::move(log)), displayName_(std::move(displayName)) {}

LogFile::~LogFile() {
    for (Handle* h : {&gameThread_, &saveThread_})
        if (h->fd >= 0) ::close(h->fd);
}

bool LogFile::Sync(Handle& handle, bool onSaveThread) {
    int error = 0;
    bool opened = false;
    if (syncFailureSimulated.load(std::memory_order_relaxed)) {
        error = EIO;
    } else {
        if (handle.fd < 0) {
            handle.fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (handle.fd < 0) error = errno;
            opened = handle.fd >= 0;
        }
        if (error == 0 && ::fdatasync(handle.fd) != 0) error = errno;
        if (error == 0 && opened) SyncDirectory(path_.parent_path());
    }
    if (error != 0) {
        if (retired_.load(std::memory_order_acquire)) return true;  // closed meanwhile, and closing synced it
        CountStoreProblem();
        if (!handle.failureLogged) {
            handle.failureLogged = true;
            spdlog::error("{}: changes could not be flushed to disk ({}); a power cut could lose them. Further "
                          "failed flushes are not logged until one succeeds.",
                          displayName_, std::strerror(error));
        }
        return false;
    }
    if (handle.failureLogged) {
        handle.failureLogged = false;
        spdlog::info("{}: flushes to disk succeed again.", displayName_);
    }
    if (haveObserver.load(std::memory_order_acquire)) {
        struct stat st {};
        const std::uintmax_t bytes = ::fstat(handle.fd, &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
        std::lock_guard lock(ObserverMutex());
        if (Observer()) Observer()(path_, bytes, onSaveThread);
    }
    return true;
}

std::shared_ptr<LogFile> SaveThread::Register(std::filesystem::path log, std::string displayName) {
    auto file = std::make_shared<LogFile>(std::move(log), std::move(displayName));
    Worker& w = TheWorker();
    std::lock_guard lock(w.mutex);
    w.logs.push_back(file);
    if (!w.thread.joinable()) {
        w.stopping = false;
        w.thread = std::thread(Run, std::ref(w));
        // Registered after the stores' own statics, so it runs before their destructors close them.
        if (!w.exitHookSet) w.exitHookSet = std::atexit(StopAtExit) == 0;
    }
    return file;
}

void SaveThread::Retire(const std::shared_ptr<LogFile>& log) {
    if (!log) return;
    log->retired_.store(true, std::memory_order_release);
    Worker& w = TheWorker();
    std::lock_guard lock(w.mutex);
    w.logs.erase(std::remove(w.logs.begin(), w.logs.end(), log), w.logs.end());
}

void SaveThread::Written(LogFile& log) noexcept {
    log.written_.store(true, std::memory_order_release);
    Wake(TheWorker());
}

void SaveThread::FlushPending(LogFile& log) {
    if (log.retired_.load(std::memory_order_acquire)) return;
    if (log.written_.exchange(false, std::memory_order_acq_rel)) log.Sync(log.saveThread_, true);
}

bool SaveThread::FlushAll() {
    std::vector<std::shared_ptr<LogFile>> logs;
    {
        Worker& w = TheWorker();
        std::lock_guard lock(w.mutex);
        logs = w.logs;
    }
    // Every log, written or not: one the save thread is syncing right now is not durable yet.
    bool ok = true;
    for (const auto& log : logs) ok = FlushNow(*log) && ok;
    return ok;
}

bool SaveThread::FlushNow(LogFile& log) {
    if (log.retired_.load(std::memory_order_acquire)) return true;
    return log.Sync(log.gameThread_, false);
}

void SaveThread::Stop() {
    Worker& w = TheWorker();
    std::thread thread;
    {
        std::lock_guard lock(w.mutex);
        if (!w.thread.joinable()) return;
        w.stopping = true;
        thread = std::move(w.thread);
    }
    Wake(w);
    thread.join();  // its last round flushed every log still written
}

void SetSyncObserver(SyncObserver observer) {
    std::lock_guard lock(ObserverMutex());
    Observer() = std::move(observer);
    haveObserver.store(static_cast<bool>(Observer()), std::memory_order_release);
}

void SimulateSyncFailure(bool on) { syncFailureSimulated.store(on, std::memory_order_relaxed); }

}  // namespace hl::storage
