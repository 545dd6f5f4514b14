/*
 * Turns analytics calls into rows of a local SQLite table and exports that table as a text file
 * with one JSON object per line. Static calls go to an injected double if one is set, otherwise to
 * a single desktop log, and are mirrored to the trace when tracing is on. The desktop log opens
 * its database on the first enabled event, and again when the data folder changes. A failure
 * closes it and is remembered for that folder, so logging never reports an error to its caller.
 * The export uses its own read-only connection and replaces the target only after every row has
 * been read and written.
 */
#include "platform/local/analytics/event_log.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/clock.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/engine/trace.h"

namespace hl {

std::string_view ToString(AnalyticsDependencyStatus status) {
    switch (status) {
        case AnalyticsDependencyStatus::Available: return "Available";
        case AnalyticsDependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case AnalyticsDependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case AnalyticsDependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case AnalyticsDependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case AnalyticsDependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case AnalyticsDependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case AnalyticsDependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

namespace {
// Not owned: whoever sets the double must keep it alive until it is replaced. Null selects the
// desktop log.
AnalyticsSdk* g_double = nullptr;

// Each value keeps the type its variant holds, so a number stays a JSON number. A repeated name
// keeps the last value, and an empty span gives {} rather than null.
nlohmann::json ParamsJson(std::span<const AnalyticsParameter> params) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& p : params) std::visit([&](const auto& v) { j[p.name] = v; }, p.value);
    return j;
}
}  // namespace

AnalyticsSdk& Analytics::Current() { return g_double ? *g_double : analytics::DesktopAnalytics(); }
void Analytics::SetCurrent(AnalyticsSdk* sdk) { g_double = sdk; }
// Resets the desktop log even while a double is set; the double is not touched.
void Analytics::Restart() { analytics::DesktopAnalytics().Restart(); }

void Analytics::LogEvent(std::string_view name, std::span<const AnalyticsParameter> params,
                         std::span<const AnalyticsParameter> traceOnly) {
    if (Trace::enabled()) {
        nlohmann::json fields = ParamsJson(traceOnly);
        // Set after the trace-only fields, so "name" and "params" win over trace-only parameters
        // with those names.
        fields["name"] = std::string(name);
        fields["params"] = ParamsJson(params);
        Trace::Write("analytics", std::move(fields));
    }
    Current().LogEvent(name, params);
}

namespace analytics {

DesktopEventLog& DesktopAnalytics() {
    static DesktopEventLog log;
    return log;
}

DesktopEventLog::~DesktopEventLog() { Close(); }

// Nothing is awaited here: the callback runs before this returns.
void DesktopEventLog::FixDependenciesAsync(Function<void()> done) {
    if (done) done();
}

// Logging is off again afterwards, so events are dropped until enabled_ is set. Forgetting the
// failure and the folder lets the next enabled event try the database afresh.
void DesktopEventLog::Restart() {
    Close();
    enabled_ = false;
    failed_ = false;
    openedFor_.clear();
}

// The statement goes first because sqlite3_close refuses a connection that still has unfinalized
// statements. Nulling both pointers makes a repeated call harmless.
void DesktopEventLog::Close() {
    if (insert_) sqlite3_finalize(insert_);
    if (db_) sqlite3_close(db_);
    insert_ = nullptr;
    db_ = nullptr;
}

bool DesktopEventLog::EnsureOpen() {
    const std::filesystem::path dir = Application::persistentDataPath();
    if (db_ && dir == openedFor_) return true;
    // One failure per folder is final until Restart, so a broken disk costs one warning rather
    // than one per event.
    if (failed_ && dir == openedFor_) return false;
    Close();
    failed_ = false;
    openedFor_ = dir;
    const std::filesystem::path file = dir / EventLogFileName;
    // The message is logged before Close, which frees the handle that sqlite3_errmsg reads from.
    auto fail = [&](const char* what) {
        LogWarning("The analytics log {} cannot be {} ({}); events are not kept this session.", file.string(), what,
                   db_ ? sqlite3_errmsg(db_) : "no database");
        Close();
        failed_ = true;
        return false;
    };
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail("opened");
    // Waits up to 200 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 200);
    // Appends stay cheap: the write-ahead log without a sync per event (an event lost in a power cut is fine).
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL,"
        " name TEXT NOT NULL, params TEXT NOT NULL);";
    if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return fail("prepared");
    if (sqlite3_prepare_v2(db_, "INSERT INTO events (time, name, params) VALUES (?1, ?2, ?3)", -1, &insert_,
                           nullptr) != SQLITE_OK)
        return fail("prepared");
    return true;
}

void DesktopEventLog::LogEvent(std::string_view name, std::span<const AnalyticsParameter> params) {
    if (!enabled_ || !EnsureOpen()) return;
    const std::string time = Clock::Now().ToIsoString();
    const std::string json = ParamsJson(params).dump();
    // The statement is reused for every event and must be rewound before it can take new bindings.
    sqlite3_reset(insert_);
    // Lengths are passed explicitly because a string_view need not end in a null character.
    sqlite3_bind_text(insert_, 1, time.data(), static_cast<int>(time.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 3, json.data(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert_) != SQLITE_DONE) {
        LogWarning("An analytics event could not be kept ({}); later events are not kept this session.",
                   sqlite3_errmsg(db_));
        Close();
        // openedFor_ still names this folder, so EnsureOpen now returns false until Restart or a
        // folder change.
        failed_ = true;
    }
}

namespace {

// A new file beside `out` that only this export writes; it becomes `out` in one rename when complete.
class ExportFile {
public:
    explicit ExportFile(const std::filesystem::path& out) : out_(out) {
        const std::filesystem::path folder = out.has_parent_path() ? out.parent_path() : std::filesystem::path(".");
        for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
            // The temporary file sits in the target's folder so the rename stays within one file
            // system. For "a/log.txt" and process 42 the first try is "a/.log.txt.42-0.part", the
            // next "a/.log.txt.42-1.part".
            temp_ = folder / ("." + out.filename().string() + "." + std::to_string(::getpid()) + "-" +
                              std::to_string(attempt) + ".part");
            // O_EXCL: never someone else's file; 0666 so the finished file gets the usual permissions.
            const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) file_ = ::fdopen(fd, "wb");
            else if (errno != EEXIST) break;
        }
        // With no file of its own, the destructor must not remove one that belongs to someone
        // else.
        if (!file_) temp_.clear();
    }
    // Removes the partial file unless Finish has cleared temp_, so early returns need no cleanup.
    ~ExportFile() {
        if (file_) std::fclose(file_);
        std::error_code ec;
        if (!temp_.empty()) std::filesystem::remove(temp_, ec);
    }
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    bool ok() const { return file_ != nullptr; }
    void Write(const std::string& text) {
        // A short write is remembered and makes Finish fail, so callers need not check each write.
        if (file_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
    }
    // Flushed to the disk, then renamed over `out`; on failure `out` is as it was.
    bool Finish(std::string& error) {
        // Needs ok() to be true, and can be called once, since it closes the file.
        bool written = !failed_ && std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
        // fclose comes first in the condition so the file is closed even after an earlier failure.
        written = std::fclose(file_) == 0 && written;
        file_ = nullptr;
        std::error_code ec;
        if (written) std::filesystem::rename(temp_, out_, ec);
        if (!written || ec) {
            error = "cannot write " + out_.string() + (ec ? ": " + ec.message() : std::string());
            return false;
        }
        temp_.clear();
        return true;
    }

private:
    std::filesystem::path out_, temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

}  // namespace

// On failure `count` may still hold the rows read so far; it describes the output only when this
// returns true.
bool ExportEventLog(const std::filesystem::path& dataDir, const std::filesystem::path& out, std::size_t& count,
                    std::string& error) {
    count = 0;
    ExportFile file(out);
    if (!file.ok()) {
        error = "cannot write " + out.string();
        return false;
    }
    const std::filesystem::path logFile = dataDir / EventLogFileName;
    std::error_code ec;
    // No log yet is not an error: the result is an empty file and a count of 0.
    if (!std::filesystem::exists(logFile, ec)) return file.Finish(error);
    sqlite3* db = nullptr;
    const std::string uri = "file:" + logFile.string() + "?mode=ro";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        error = "cannot read " + logFile.string() + ": " + (db ? sqlite3_errmsg(db) : "no database");
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* select = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT id, time, name, params FROM events ORDER BY id", -1, &select, nullptr) ==
              SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(select)) == SQLITE_ROW) {
        auto text = [&](int col) {
            const auto* p = sqlite3_column_text(select, col);
            return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
        };
        // Parsing without exceptions: unreadable parameters become {} and the event is still
        // exported.
        nlohmann::json params = nlohmann::json::parse(text(3), nullptr, false);
        if (params.is_discarded()) params = nlohmann::json::object();
        const nlohmann::json line = {
            {"id", sqlite3_column_int64(select, 0)}, {"time", text(1)}, {"name", text(2)}, {"params", params}};
        // dump() escapes line breaks inside strings, so each event stays on one line.
        file.Write(line.dump() + '\n');
        ++count;
    }
    // The loop also ends on a read error, so anything but SQLITE_DONE means rows may be missing
    // and the export is dropped.
    if (!ok || rc != SQLITE_DONE) {
        error = "cannot read " + logFile.string() + ": " + sqlite3_errmsg(db);
        ok = false;
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return ok && file.Finish(error);
}

}  // namespace analytics
}  // namespace hl
