#include "platform/local/notifications/desktop_notification_service.h"

#include <glib.h>

#include <charconv>

#include "platform/engine.h"
#include "platform/save_file.h"

namespace hl {

namespace {
// Replaces the desktop service while set. It is not owned here, so whoever sets it must clear it
// before destroying the object.
LocalNotificationService* g_current = nullptr;
// Id of the reminder that started the program. A service reports it only in its first Poll, so it
// has to be set before that.
std::string g_launchReminder;

// The desktop service together with the data folder it was built for, so that Current can notice a
// change of folder.
struct DesktopSlot {
    std::filesystem::path directory;
    std::unique_ptr<notifications::DesktopNotificationService> service;
};
DesktopSlot& Desktop() {
    static DesktopSlot slot;
    return slot;
}

constexpr const char* DesktopEntry = "com.hoplark.game";

// The game's one large icon ("noti_largeIcon"), which every reminder carries (the store keeps none);
// the installed app icon when the resources lack it.
std::string LargeIcon() {
    const std::string file = Resources::FilePath("Textures/UI/noti_largeIcon", ".png");
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return DesktopEntry;
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    std::string out = uri ? uri : DesktopEntry;
    g_free(uri);
    return out;
}

// A daemon that did not answer is asked again after this long.
constexpr double RetrySeconds = 60;

// Identifiers are the store's row numbers as text; anything else names no reminder.
std::optional<std::int64_t> ParseId(std::string_view id) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), value);
    // The whole text must be a positive number: "42" gives 42, while "42x" stops early at the x,
    // and "0", "-3", an empty text or a number too large for 64 bits give nothing.
    if (id.empty() || ec != std::errc() || end != id.data() + id.size() || value <= 0) return std::nullopt;
    return value;
}
}  // namespace

LocalNotificationService& LocalNotificationService::Current() {
    if (g_current) return *g_current;
    DesktopSlot& slot = Desktop();
    const std::filesystem::path& dir = SaveFile::DataDirectory();
    if (!slot.service || slot.directory != dir) {
        slot.directory = dir;
        std::unique_ptr<notifications::ReminderPresenter> presenter;
        if (Application::isHeadless()) presenter = std::make_unique<notifications::TracePresenter>();
        else presenter = notifications::MakeDesktopPresenter("Hop Lark", LargeIcon(), DesktopEntry);
        slot.service = std::make_unique<notifications::DesktopNotificationService>(dir / "reminders.sqlite",
                                                                                   std::move(presenter));
    }
    return *slot.service;
}

void LocalNotificationService::SetCurrent(LocalNotificationService* service) { g_current = service; }
void LocalNotificationService::SetLaunchReminder(std::string id) { g_launchReminder = std::move(id); }
const std::string& LocalNotificationService::launchReminder() { return g_launchReminder; }
// Destroys the service but not its stored reminders; the next Current builds a new one on the
// folder then in use.
void LocalNotificationService::ResetDesktopService() { Desktop().service.reset(); }

namespace notifications {

DesktopNotificationService::DesktopNotificationService(std::filesystem::path storeFile,
                                                       std::unique_ptr<ReminderPresenter> presenter)
    : store_(std::move(storeFile)), presenter_(std::move(presenter)) {
    events_.reserve(8);
}

std::int64_t DesktopNotificationService::NowUtc() const { return LocalToUtcSeconds(Clock::Now().ticks); }

// Has to follow changes to the store that can move the earliest fire time, since Poll looks only
// at this cached value. An empty result also counts as known, so a store without reminders is not
// queried every frame.
void DesktopNotificationService::RefreshNextFire() {
    const auto utc = store_.NextFireUtc();
    nextFireLocalTicks_.reset();
    if (utc) nextFireLocalTicks_ = UtcSecondsToLocalTicks(*utc);
    nextFireKnown_ = true;
}

void DesktopNotificationService::ClearDeliveredNotifications() {
    for (const Reminder& r : store_.Delivered()) {
        presenter_->Close(r.daemonId);
        store_.Remove(r.id);
        HL_TRACE("notification", {{"action", "cleared"}, {"id", std::to_string(r.id)}});
    }
    // Due while the game was closed and never shown: the player is here now, so none pops up.
    for (const Reminder& r : store_.Due(NowUtc())) {
        if (inFlight_.count(r.id)) continue;
        if (r.repeatSeconds > 0) store_.MarkDelivered(r.id, 0, NowUtc());  // moves on to its next time
        else store_.Remove(r.id);
        HL_TRACE("notification", {{"action", "cleared"}, {"id", std::to_string(r.id)}});
    }
    RefreshNextFire();
}

void DesktopNotificationService::RegisterForNotifications(int typeFlags) {
    // The desktop asks nobody: reminders may always be shown.
    HL_TRACE("notification", {{"action", "registered"}, {"types", typeFlags}});
}

// Returns the row number as text, the same form CancelLocalNotification accepts, or an empty
// string when the store did not add the reminder.
std::string DesktopNotificationService::ScheduleLocalNotification(const LocalNotification& n) {
    const std::int64_t fireUtc = LocalToUtcSeconds(n.fireDate.ticks);
    const std::int64_t id = store_.Add(fireUtc, n.alertTitle, n.alertBody, n.repeatIntervalSeconds);
    if (id == 0) return {};
    RefreshNextFire();
    const std::string text = std::to_string(id);
    HL_TRACE("notification", {{"action", "scheduled"}, {"id", text}, {"fire", n.fireDate.ToIsoString()},
                              {"fire_utc", fireUtc}});
    return text;
}

// Ids that are malformed or no longer stored are ignored. The notification is closed only if the
// reminder was delivered, as only then has its daemon id been recorded.
void DesktopNotificationService::CancelLocalNotification(std::string_view idText) {
    const auto id = ParseId(idText);
    if (!id) return;
    const auto row = store_.Find(*id);
    if (!row) return;
    if (row->deliveredUtc) presenter_->Close(row->daemonId);
    store_.Remove(*id);
    inFlight_.erase(*id);
    RefreshNextFire();
    HL_TRACE("notification", {{"action", "cancelled"}, {"id", std::string(idText)}});
}

void DesktopNotificationService::Poll() {
    if (!launchReported_) {
        launchReported_ = true;
        if (!LocalNotificationService::launchReminder().empty()) {
            const std::string& id = LocalNotificationService::launchReminder();
            HL_TRACE("notification", {{"action", "launched"}, {"id", id}});
            if (onLaunchedWithLocalNotification) onLaunchedWithLocalNotification(id);
        }
    }
    if (!nextFireKnown_) RefreshNextFire();
    if (nextFireLocalTicks_ && *nextFireLocalTicks_ <= Clock::Now().ticks && Clock::Now().ticks >= retryLocalTicks_) {
        const std::int64_t now = NowUtc();
        for (const Reminder& r : store_.Due(now)) {
            if (!inFlight_.insert(r.id).second) continue;
            presenter_->Show(r.id, r.title, r.body);
        }
        // Nothing is due again until an answer comes back or a new reminder is scheduled.
        nextFireLocalTicks_.reset();
    }
    events_.clear();
    presenter_->Drain(events_);
    for (const PresenterEvent& e : events_) {
        const std::string id = std::to_string(e.reminderId);
        switch (e.kind) {
            case PresenterEvent::Kind::NoDaemon:
                if (!noDaemonLogged_) {
                    noDaemonLogged_ = true;
                    LogInfo("No notification daemon answered ({}); the reminders are kept until one does.", e.detail);
                }
                ++notShownCount_;
                notShownReason_ = e.detail;
                inFlight_.erase(e.reminderId);
                retryLocalTicks_ = Clock::Now().AddSeconds(RetrySeconds).ticks;
                RefreshNextFire();
                HL_TRACE("notification", {{"action", "not_shown"}, {"id", id}});
                break;
            case PresenterEvent::Kind::Shown:
                inFlight_.erase(e.reminderId);
                store_.MarkDelivered(e.reminderId, e.daemonId, NowUtc());
                RefreshNextFire();
                HL_TRACE("notification", {{"action", "delivered"}, {"id", id}, {"to", presenter_->name()}});
                if (onReceivedLocalNotification) onReceivedLocalNotification(id);
                break;
            case PresenterEvent::Kind::Clicked:
                HL_TRACE("notification", {{"action", "clicked"}, {"id", id}});
                if (onClicked) onClicked(id);
                else if (onClickedInAnyService) onClickedInAnyService(id);
                break;
            case PresenterEvent::Kind::Closed: break;
        }
    }
}

}  // namespace notifications

}  // namespace hl
