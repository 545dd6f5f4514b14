#pragma once
// The scheduled reminders of the desktop, kept in "<data dir>/reminders.sqlite": identifier, fire
// time as an absolute UTC instant (so runs on the real clock and on a set clock agree), title, body,
// and once shown, when and under which id the notification daemon shows it (so the next launch can
// clear it). A damaged file is moved aside with one log line and the store starts empty.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace hl::notifications {

struct Reminder {
    std::int64_t id = 0;
    std::int64_t fireUtc = 0;  // Unix seconds
    std::string title;
    std::string body;
    double repeatSeconds = 0;
    std::optional<std::int64_t> deliveredUtc;
    std::uint32_t daemonId = 0;  // 0: not shown by a daemon (none answered, or the trace)
};

class ReminderStore {
public:
    explicit ReminderStore(std::filesystem::path file);
    ~ReminderStore();
    ReminderStore(const ReminderStore&) = delete;
    ReminderStore& operator=(const ReminderStore&) = delete;

    // The new reminder's id, or 0 when it could not be stored (logged).
    std::int64_t Add(std::int64_t fireUtc, const std::string& title, const std::string& body, double repeatSeconds);
    bool Remove(std::int64_t id);
    std::optional<Reminder> Find(std::int64_t id);
    // Not yet delivered and due at `nowUtc`, earliest first.
    std::vector<Reminder> Due(std::int64_t nowUtc);
    std::vector<Reminder> Delivered();
    // The earliest fire time of the reminders not yet delivered.
    std::optional<std::int64_t> NextFireUtc();
    // A repeating reminder moves on to its next time instead.
    bool MarkDelivered(std::int64_t id, std::uint32_t daemonId, std::int64_t nowUtc);

    const std::filesystem::path& file() const { return file_; }

private:
    bool EnsureOpen();
    bool TryOpen(std::string& damage);
    void MoveAside(const std::string& why);
    void Close();
    std::vector<Reminder> Select(const char* sql, std::int64_t arg, bool bindArg);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    bool failureLogged_ = false;
};

// Unix seconds of a local date-time in the machine's time zone (TZ honoured), and back.
std::int64_t LocalToUtcSeconds(std::int64_t localTicks);
std::int64_t UtcSecondsToLocalTicks(std::int64_t utcSeconds);

}  // namespace hl::notifications
