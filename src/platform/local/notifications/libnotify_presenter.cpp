// The desktop presenter: libnotify calls run on one worker thread with its own GLib main context, which
// also receives the daemon's signals (a click, a close); answers go back to the main thread in a queue.
#include <libnotify/notify.h>

#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/local/notifications/reminder_presenter.h"

namespace hl::notifications {

namespace {

// The GLib objects and shown_ are touched by the worker alone, while events_ and open_ are shared
// with the main thread under mutex_. A public call only posts a job; the worker answers through
// Push, and Drain hands the answers over.
class LibnotifyPresenter : public ReminderPresenter {
public:
    LibnotifyPresenter(std::string appName, std::string icon, std::string desktopEntry)
        : appName_(std::move(appName)), icon_(std::move(icon)), desktopEntry_(std::move(desktopEntry)) {
        // Both must exist before the thread starts, because Run uses them at once.
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        worker_ = std::thread([this] { Run(); });
    }

    // The last job quits the loop from inside it, after the jobs posted earlier. A direct
    // g_main_loop_quit could come before g_main_loop_run and be lost, and join would then never
    // return. The loop and context are released only once the worker has ended.
    ~LibnotifyPresenter() override {
        Post([this] {
            for (auto& [notification, id] : shown_) g_object_unref(notification);
            shown_.clear();
            g_main_loop_quit(loop_);
        });
        worker_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    const char* name() const override { return "desktop"; }

    // Counted before the job is posted, so HasOpenNotifications is already true when this returns.
    // The strings are captured by value because the job runs later, on another thread.
    void Show(std::int64_t reminderId, const std::string& title, const std::string& body) override {
        {
            std::lock_guard lock(mutex_);
            ++open_;
        }
        Post([this, reminderId, title, body] { ShowOnWorker(reminderId, title, body); });
    }

    // A throwaway object carrying only the id is enough to close a notification, so one from an
    // earlier launch can be cleared too. open_ and shown_ are left alone here; the "closed"
    // handler changes them.
    void Close(std::uint32_t daemonId) override {
        if (daemonId == 0) return;
        Post([daemonId] {
            NotifyNotification* n = notify_notification_new("", nullptr, nullptr);
            g_object_set(n, "id", static_cast<gint>(daemonId), nullptr);
            GError* error = nullptr;
            if (!notify_notification_close(n, &error)) g_clear_error(&error);  // already gone: nothing to clear
            g_object_unref(n);
        });
    }

    // Appends in order of arrival and keeps what `out` already holds. Copying and clearing under
    // one lock means an event pushed meanwhile is neither lost nor handed over twice.
    void Drain(std::vector<PresenterEvent>& out) override {
        std::lock_guard lock(mutex_);
        out.insert(out.end(), events_.begin(), events_.end());
        events_.clear();
    }

    bool HasOpenNotifications() const override {
        std::lock_guard lock(mutex_);
        return open_ > 0;
    }

private:
    struct Job {
        std::function<void()> call;
    };

    // GLib carries a single pointer, so the call travels in a heap Job that the destroy notify
    // deletes after it has run. Jobs posted before the loop runs wait in the context.
    void Post(std::function<void()> call) {
        g_main_context_invoke_full(
            context_, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                static_cast<Job*>(data)->call();
                return G_SOURCE_REMOVE;
            },
            new Job{std::move(call)}, [](gpointer data) { delete static_cast<Job*>(data); });
    }

    void Run() {
        // Must come before libnotify is used: GDBus delivers signals to the context that was the
        // thread's default when they were subscribed to.
        g_main_context_push_thread_default(context_);
        if (!notify_is_initted()) notify_init(appName_.c_str());
        g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
    }

    // NoDaemon and Closed end a Show, so only they lower the count: Show makes it 1, Shown and
    // Clicked leave it at 1, Closed brings it to 0.
    void Push(PresenterEvent e) {
        std::lock_guard lock(mutex_);
        if (e.kind == PresenterEvent::Kind::NoDaemon || e.kind == PresenterEvent::Kind::Closed) --open_;
        events_.push_back(std::move(e));
    }

    // Each registration gets its own copy, since each destroy notify deletes the one it was given.
    struct ClickData {
        LibnotifyPresenter* self;
        std::int64_t reminderId;
    };

    // The handlers are connected before the notification is shown, so an early click or close is
    // not missed.
    void ShowOnWorker(std::int64_t reminderId, const std::string& title, const std::string& body) {
        // The summary is plain text to every daemon; the body may be read as markup, so it is escaped
        // to show as it is.
        gchar* safeBody = g_markup_escape_text(body.c_str(), -1);
        NotifyNotification* n = notify_notification_new(title.c_str(), safeBody, icon_.empty() ? nullptr : icon_.c_str());
        g_free(safeBody);
        notify_notification_set_app_name(n, appName_.c_str());
        // Lets the desktop group the reminders under the game's menu entry and its settings.
        if (!desktopEntry_.empty()) notify_notification_set_hint_string(n, "desktop-entry", desktopEntry_.c_str());
        notify_notification_add_action(
            n, "default", "Open",
            [](NotifyNotification*, char*, gpointer data) {
                auto* click = static_cast<ClickData*>(data);
                click->self->Push({PresenterEvent::Kind::Clicked, click->reminderId, 0, {}});
            },
            new ClickData{this, reminderId}, [](gpointer data) { delete static_cast<ClickData*>(data); });
        auto* closeData = new ClickData{this, reminderId};
        g_signal_connect_data(
            n, "closed",
            G_CALLBACK(+[](NotifyNotification* closed, gpointer data) {
                auto* info = static_cast<ClickData*>(data);
                info->self->Push({PresenterEvent::Kind::Closed, info->reminderId, 0, {}});
                info->self->Forget(closed);
            }),
            closeData, [](gpointer data, GClosure*) { delete static_cast<ClickData*>(data); }, GConnectFlags(0));
        GError* error = nullptr;
        if (!notify_notification_show(n, &error)) {
            // Copied first, because clearing the error frees its message.
            std::string why = error ? error->message : "unknown error";
            g_clear_error(&error);
            g_object_unref(n);
            Push({PresenterEvent::Kind::NoDaemon, reminderId, 0, std::move(why)});
            return;
        }
        // Read only after a successful show, which is when the daemon has assigned the id.
        guint id = 0;
        g_object_get(n, "id", &id, nullptr);
        shown_[n] = reminderId;  // kept so its click and close signals still arrive
        Push({PresenterEvent::Kind::Shown, reminderId, static_cast<std::uint32_t>(id), {}});
    }

    // The reference held through shown_ passes to the idle source, which drops it. A notification
    // not in the map is ignored, so it is not released twice.
    void Forget(NotifyNotification* n) {
        auto it = shown_.find(n);
        if (it == shown_.end()) return;
        shown_.erase(it);
        // Released after the signal handler has returned.
        GSource* later = g_idle_source_new();
        g_source_set_callback(
            later,
            [](gpointer data) -> gboolean {
                g_object_unref(data);
                return G_SOURCE_REMOVE;
            },
            n, nullptr);
        // Attached to the worker's context, so the release also happens on the worker; the context
        // then holds its own reference to the source.
        g_source_attach(later, context_);
        g_source_unref(later);
    }

    std::string appName_;
    std::string icon_;
    std::string desktopEntry_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread worker_;
    mutable std::mutex mutex_;
    std::vector<PresenterEvent> events_;
    int open_ = 0;
    std::unordered_map<NotifyNotification*, std::int64_t> shown_;  // worker thread only
};

}  // namespace

std::unique_ptr<ReminderPresenter> MakeDesktopPresenter(const std::string& appName, const std::string& icon,
                                                        const std::string& desktopEntry) {
    return std::make_unique<LibnotifyPresenter>(appName, icon, desktopEntry);
}

}  // namespace hl::notifications
