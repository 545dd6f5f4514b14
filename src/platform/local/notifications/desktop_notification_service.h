#pragma once
// The desktop's local notifications: reminders kept in the data folder (ReminderStore) and shown when
// due by a presenter (the freedesktop daemon in the window build, the trace when headless).
//
// Contract:
// - Runs on the main thread; Poll (once a frame) reads the store only when the earliest reminder is
//   due, hands due reminders to the presenter, and turns its answers into the service's events.
// - "Now" is the platform clock turned into a UTC instant in the machine's time zone.
// - A reminder counts as delivered only once the daemon took it. With none answering (no session bus,
//   no daemon) it stays due, one log line says why, and it is offered again a minute later.
// - Delivered reminders keep their daemon id until ClearDeliveredNotifications closes them; at a launch
//   that also drops the ones that fell due while the game was closed, unshown.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/local/notifications/reminder_presenter.h"
#include "platform/local/notifications/reminder_store.h"
#include "platform/native_services.h"

namespace hl::notifications {

class DesktopNotificationService : public LocalNotificationService {
public:
    DesktopNotificationService(std::filesystem::path storeFile, std::unique_ptr<ReminderPresenter> presenter);

    void ClearDeliveredNotifications() override;
    void RegisterForNotifications(int typeFlags) override;
    std::string ScheduleLocalNotification(const LocalNotification& notification) override;
    void CancelLocalNotification(std::string_view id) override;
    void Poll() override;

    // A click on a reminder this process showed; without one, the process-wide one (the window build
    // raises its window with it).
    std::function<void(const std::string& id)> onClicked;
    static inline std::function<void(const std::string& id)> onClickedInAnyService;
    // Shown reminders whose clicks can still arrive, and the ones handed over and not yet answered.
    bool HasOpenNotifications() const { return presenter_->HasOpenNotifications(); }
    bool HasPendingDeliveries() const { return !inFlight_.empty(); }
    int pendingDeliveries() const { return static_cast<int>(inFlight_.size()); }
    // Reminders the daemon did not take since this service opened, and why the last one was not.
    int notShownCount() const { return notShownCount_; }
    const std::string& notShownReason() const { return notShownReason_; }

    ReminderStore& store() { return store_; }

private:
    void RefreshNextFire();
    std::int64_t NowUtc() const;

    ReminderStore store_;
    std::unique_ptr<ReminderPresenter> presenter_;
    // The earliest fire time as local ticks, so a frame compares numbers and asks the zone nothing.
    std::optional<std::int64_t> nextFireLocalTicks_;
    bool nextFireKnown_ = false;
    std::set<std::int64_t> inFlight_;
    std::vector<PresenterEvent> events_;
    bool launchReported_ = false;
    bool noDaemonLogged_ = false;
    std::int64_t retryLocalTicks_ = 0;  // no reminder is offered again before this
    int notShownCount_ = 0;
    std::string notShownReason_;
};

}  // namespace hl::notifications
