#pragma once
// The desktop analytics service: events appended to "analytics.sqlite" in the data folder, only
// while collection is on (it starts off, so nothing is kept before the player has answered the
// data-protection question). Each row: id, the platform clock's local time, event name, parameters
// as a JSON object. The log is opened on the first kept event; a log that cannot be opened or
// written logs one line and the game goes on without it.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/analytics_sdk.h"

struct sqlite3;
struct sqlite3_stmt;

namespace hl::analytics {

inline constexpr std::string_view EventLogFileName = "analytics.sqlite";

class DesktopEventLog final : public AnalyticsSdk {
public:
    DesktopEventLog() = default;
    ~DesktopEventLog() override;
    DesktopEventLog(const DesktopEventLog&) = delete;
    DesktopEventLog& operator=(const DesktopEventLog&) = delete;

    AnalyticsDependencyStatus CheckDependencies() override { return AnalyticsDependencyStatus::Available; }
    void FixDependenciesAsync(Function<void()> done) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override { enabled_ = enabled; }
    bool collectionEnabled() const override { return enabled_; }
    void LogEvent(std::string_view name, std::span<const AnalyticsParameter> params) override;

    // Collection off and the log closed, for a new launch in this process (the data folder may differ).
    void Restart();

private:
    bool EnsureOpen();
    void Close();

    bool enabled_ = false;
    bool failed_ = false;  // could not open or write: stays off for this data folder
    std::filesystem::path openedFor_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

DesktopEventLog& DesktopAnalytics();

// Writes every kept event of the data folder's log to `out` as JSON lines ({"id", "time", "name",
// "params"}), oldest first. Only reads: it runs beside a playing game. No log yet gives an empty file.
// The lines go to a new file beside `out` that replaces it when complete, so a failed export leaves `out`
// as it was and never a part of the events.
bool ExportEventLog(const std::filesystem::path& dataDir, const std::filesystem::path& out, std::size_t& count,
                    std::string& error);

}  // namespace hl::analytics
