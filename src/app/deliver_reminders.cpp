#include "app/deliver_reminders.h"

#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/platform_state.h"
#include "platform/data_folder_lock.h"
#include "platform/engine.h"
#include "platform/local/notifications/desktop_notification_service.h"
#include "platform/save_file.h"

extern char** environ;

namespace hl {

namespace {

constexpr auto PollStep = std::chrono::milliseconds(20);
constexpr auto DeliveryLimit = std::chrono::seconds(30);  // a daemon that never answers
constexpr auto TapWindow = std::chrono::minutes(10);      // how long a shown reminder can start the game
constexpr int NotShownExitCode = 4;                       // a due reminder the desktop did not take

bool StartGame(const std::string& dataDir, const std::string& reminderId) {
    char self[4096];
    // readlink adds no terminator; reading at most 4095 bytes leaves room for the zero at self[n].
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    self[n] = '\0';
    std::vector<std::string> args{self, "--data-dir", dataDir, "--from-reminder", reminderId};
    // argv points into the strings of args, so args must not change or go away before posix_spawn
    // returns.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);  // the game outlives this run
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0;
}

}  // namespace

int DeliverReminders(const RunOptions& o) {
    DataFolderLock lock;
    if (lock.TryAcquire(o.dataDir) != DataFolderLock::Status::Held) return 0;  // a running game delivers its own
    if (!o.traceFile.empty() && !Trace::Open(o.traceFile)) {
        std::fprintf(stderr, "hoplark: cannot write the trace file %s\n", o.traceFile.c_str());
        return 2;
    }
    Platform().headless = o.headless;
    Resources::SetRoot(o.resourceDir);  // the reminders' icon
    Platform().persistentDataPath = o.dataDir;
    SaveFile::SetDataDirectory(o.dataDir);
    if (o.clock) Clock::Set(*DateTime::Parse(*o.clock));

    auto* service = dynamic_cast<notifications::DesktopNotificationService*>(&LocalNotificationService::Current());
    if (!service) return 0;
    std::string tapped;
    service->onClicked = [&tapped](const std::string& id) { tapped = id; };

    const auto start = std::chrono::steady_clock::now();
    service->Poll();
    while (service->HasPendingDeliveries() && std::chrono::steady_clock::now() - start < DeliveryLimit) {
        std::this_thread::sleep_for(PollStep);
        service->Poll();
    }
    // What the daemon did not take stays due for the next run (or the game): say why, and fail the
    // run so a timer without the session bus (DBUS_SESSION_BUS_ADDRESS) is noticed.
    int exitCode = 0;
    if (const int missed = service->notShownCount() + service->pendingDeliveries(); missed > 0) {
        const std::string why = service->notShownCount() > 0 ? service->notShownReason() : "the notification daemon did not answer";
        std::fprintf(stderr, "hoplark: %d reminder(s) not shown, kept for the next delivery: %s\n", missed, why.c_str());
        exitCode = NotShownExitCode;
    }
    // From here a game may start and deliver for itself.
    lock.Release();
    const auto shownAt = std::chrono::steady_clock::now();
    while (tapped.empty() && service->HasOpenNotifications() && std::chrono::steady_clock::now() - shownAt < TapWindow) {
        std::this_thread::sleep_for(PollStep * 5);
        service->Poll();
    }
    if (!tapped.empty() && !StartGame(o.dataDir, tapped))
        std::fprintf(stderr, "hoplark: the game could not be started for reminder %s\n", tapped.c_str());
    LocalNotificationService::ResetDesktopService();
    return exitCode;
}

}  // namespace hl
