#pragma once
// What shows a due reminder to the player. Show and Close return at once; what the notification
// daemon answers is collected with Drain on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hl::notifications {

struct PresenterEvent {
    enum class Kind { Shown, NoDaemon, Clicked, Closed };
    Kind kind = Kind::Shown;
    std::int64_t reminderId = 0;
    std::uint32_t daemonId = 0;
    std::string detail;  // why no daemon answered
};

class ReminderPresenter {
public:
    virtual ~ReminderPresenter() = default;
    virtual const char* name() const = 0;  // "desktop" or "trace"
    virtual void Show(std::int64_t reminderId, const std::string& title, const std::string& body) = 0;
    virtual void Close(std::uint32_t daemonId) = 0;
    // Moves the answers that arrived since the last call into `out`.
    virtual void Drain(std::vector<PresenterEvent>& out) = 0;
    // True while shown notifications can still be clicked (the daemon keeps them).
    virtual bool HasOpenNotifications() const { return false; }
};

// Headless runs: every reminder is "shown" to the trace, at once.
class TracePresenter : public ReminderPresenter {
public:
    const char* name() const override { return "trace"; }
    void Show(std::int64_t reminderId, const std::string&, const std::string&) override {
        pending_.push_back({PresenterEvent::Kind::Shown, reminderId, 0, {}});
    }
    void Close(std::uint32_t) override {}
    void Drain(std::vector<PresenterEvent>& out) override {
        out.insert(out.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }

private:
    std::vector<PresenterEvent> pending_;
};

// The freedesktop notification service through libnotify, on a worker thread of its own, so no
// D-Bus call ever waits in a frame. `appName` names the sender, `icon` (a file URI or an icon name) is
// shown with every reminder, and `desktopEntry` is the menu entry's name without ".desktop".
std::unique_ptr<ReminderPresenter> MakeDesktopPresenter(const std::string& appName, const std::string& icon,
                                                        const std::string& desktopEntry);

}  // namespace hl::notifications
