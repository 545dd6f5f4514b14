/*
 * Keeps reminders as rows of one SQLite table and opens the file at the first operation that needs
 * it. The public operations go through EnsureOpen, which has TryOpen check the file, lets
 * MoveAside rename a damaged one and then tries once more with a fresh file. A reminder is pending
 * while delivered_utc is NULL: Due and NextFireUtc read those rows, and MarkDelivered either fills
 * the column or, for a repeating reminder, moves fire_utc on. The two time functions at the top
 * turn local ticks into the Unix seconds stored here, and back.
 */
#include "platform/local/notifications/reminder_store.h"

#include <sqlite3.h>

#include <ctime>
#include <system_error>

#include <spdlog/spdlog.h>

#include "platform/engine/clock.h"

namespace hl::notifications {

namespace {

// Schema writes the same number in decimal, 1212961357, so the two change together; otherwise
// TryOpen would reject the files it has just created.
constexpr int ApplicationId = 0x484C524D;  // "HLRM"
// Must equal the user_version set in Schema. TryOpen has no upgrade step: a file with another
// version counts as damaged and is moved aside, so raising this alone makes existing reminders
// disappear from the game.
constexpr int SchemaVersion = 1;

constexpr const char* Schema =
    "BEGIN;"
    "CREATE TABLE reminders("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  fire_utc INTEGER NOT NULL,"
    "  title TEXT NOT NULL,"
    "  body TEXT NOT NULL,"
    "  repeat_seconds REAL NOT NULL DEFAULT 0,"
    "  delivered_utc INTEGER,"
    "  daemon_id INTEGER NOT NULL DEFAULT 0);"
    "PRAGMA application_id=1212961357;"
    "PRAGMA user_version=1;"
    "COMMIT;";

// Select reads these by position, from 0 for id to 6 for daemon_id, so a change of order here
// needs the same change there.
constexpr const char* Columns = "id, fire_utc, title, body, repeat_seconds, delivered_utc, daemon_id";

// Returns the first column of the first row. A row turns rc into SQLITE_OK; without one rc keeps
// the error or SQLITE_DONE and the value is 0, so callers must test rc before trusting a 0.
int IntPragma(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* st = nullptr;
    int value = 0;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_int(st, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return value;
}

// Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
// 0xff gives 11, SQLITE_CORRUPT. A busy or full disk is not damage, so the file then stays where
// it is.
bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// One statement with bound values; the caller steps it.
struct Statement {
    sqlite3_stmt* st = nullptr;
    // A failed prepare leaves st null, which the bool test reports; finalizing a null statement
    // does nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    ~Statement() { sqlite3_finalize(st); }
    explicit operator bool() const { return st != nullptr; }
};

}  // namespace

std::int64_t LocalToUtcSeconds(std::int64_t localTicks) {
    const DateTime local{localTicks};
    std::tm tm{};
    // struct tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    tm.tm_year = local.year() - 1900;
    tm.tm_mon = local.month() - 1;
    tm.tm_mday = local.day();
    tm.tm_hour = local.hour();
    tm.tm_min = local.minute();
    tm.tm_sec = local.second();
    tm.tm_isdst = -1;  // the zone's rules decide, also across a change of summer time
    return static_cast<std::int64_t>(std::mktime(&tm));
}

// Works in whole seconds, so a fraction lost in LocalToUtcSeconds does not come back in a round
// trip.
std::int64_t UtcSecondsToLocalTicks(std::int64_t utcSeconds) {
    const auto t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return DateTime::FromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec).ticks;
}

ReminderStore::ReminderStore(std::filesystem::path file) : file_(std::move(file)) {}

ReminderStore::~ReminderStore() { Close(); }

void ReminderStore::Close() {
    if (db_) sqlite3_close_v2(db_);
    // A null handle is what makes the next EnsureOpen open the file again, and it makes a second
    // Close do nothing.
    db_ = nullptr;
}

// Has three outcomes: true with db_ open; false with `damage` empty, db_ closed and the file left
// for a later try; or false with `damage` filled and db_ still open, which the caller has to
// close.
bool ReminderStore::TryOpen(std::string& damage) {
    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        if (!failureLogged_) spdlog::error("Reminder store {} could not be opened ({}).", file_.string(), sqlite3_errstr(rc));
        failureLogged_ = true;
        // SQLite usually hands back a handle even when opening fails, and that handle still has to
        // be closed.
        Close();
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // The game and a reminder delivery run may use the file at the same time.
    sqlite3_busy_timeout(db_, 2000);
    // Opening does not read the file yet; this is the first access to its content, so a file that
    // is no database shows up here as SQLITE_NOTADB. FULL syncs the log at each commit, so a
    // stored reminder survives a power cut.
    rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    int objects = rc == SQLITE_OK ? IntPragma(db_, "SELECT count(*) FROM sqlite_master", rc) : 0;
    const int appId = rc == SQLITE_OK ? IntPragma(db_, "PRAGMA application_id", rc) : 0;
    const int version = rc == SQLITE_OK ? IntPragma(db_, "PRAGMA user_version", rc) : 0;
    if (rc == SQLITE_OK) {
        // A new SQLite file has no objects and both numbers at 0. A file with tables but without
        // our numbers falls to the next branch and is not written over with our schema.
        if (objects == 0 && appId == 0 && version == 0) {
            rc = sqlite3_exec(db_, Schema, nullptr, nullptr, nullptr);
        } else if (appId != ApplicationId || version != SchemaVersion) {
            damage = "it is not this game's reminder store";
            return false;
        } else {
            // quick_check answers with the single row "ok" for a sound file and with descriptions
            // of the problems otherwise.
            Statement check(db_, "PRAGMA quick_check");
            if (!check || sqlite3_step(check.st) != SQLITE_ROW ||
                std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check.st, 0))) != "ok") {
                damage = "its integrity check failed";
                return false;
            }
            // Preparing is enough to prove that the table and its columns exist; the statement is
            // never stepped.
            Statement probe(db_, "SELECT id, fire_utc, title, body, repeat_seconds, delivered_utc, daemon_id FROM reminders LIMIT 0");
            if (!probe) {
                damage = "its table has an unknown layout";
                return false;
            }
        }
    }
    if (rc != SQLITE_OK) {
        if (IsDamage(rc)) {
            damage = sqlite3_errstr(rc);
            return false;
        }
        if (!failureLogged_) spdlog::error("Reminder store {} could not be opened ({}).", file_.string(), sqlite3_errstr(rc));
        failureLogged_ = true;
        // The file may be merely locked or unwritable, so it is kept, and the next operation
        // starts over with a closed handle.
        Close();
        return false;
    }
    return true;
}

// Takes the first free number: with reminders.sqlite.damaged-1 present, the file becomes
// reminders.sqlite.damaged-2.
void ReminderStore::MoveAside(const std::string& why) {
    std::filesystem::path target;
    for (int n = 1;; ++n) {
        target = file_;
        target += ".damaged-" + std::to_string(n);
        std::error_code ec;
        if (!std::filesystem::exists(target, ec)) break;
    }
    std::error_code ec;
    std::filesystem::rename(file_, target, ec);
    // The side files can hold committed data or rollback pages of the old database; they travel
    // with it and must not lie beside the new file of the same name.
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path from = file_;
        from += side;
        std::filesystem::path to = target;
        to += side;
        std::error_code sideError;
        if (std::filesystem::exists(from, sideError)) std::filesystem::rename(from, to, sideError);
    }
    // The second TryOpen writes a new handle into db_, so the one on the old file has to be
    // released first.
    Close();
    if (ec)
        spdlog::error("Reminder store {} was damaged ({}) and could not be moved aside ({}); reminders are not kept.",
                      file_.string(), why, ec.message());
    else
        spdlog::error("Reminder store {} was damaged ({}) and has been moved aside to {}; scheduled reminders start empty.",
                      file_.string(), why, target.string());
}

bool ReminderStore::EnsureOpen() {
    if (db_) return true;
    std::string damage;
    if (TryOpen(damage)) return true;
    // No damage text means the file itself was not found bad, so it is not moved.
    if (damage.empty()) return false;
    MoveAside(damage);
    damage.clear();
    if (TryOpen(damage)) return true;
    // A second damaged result leaves db_ open; without this the next call would take that handle
    // for a usable store.
    Close();
    return false;
}

std::int64_t ReminderStore::Add(std::int64_t fireUtc, const std::string& title, const std::string& body,
                                double repeatSeconds) {
    if (!EnsureOpen()) return 0;
    Statement s(db_, "INSERT INTO reminders(fire_utc, title, body, repeat_seconds) VALUES(?1, ?2, ?3, ?4)");
    if (!s) return 0;
    sqlite3_bind_int64(s.st, 1, fireUtc);
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying; title and body outlive
    // the statement.
    sqlite3_bind_text(s.st, 2, title.data(), static_cast<int>(title.size()), SQLITE_STATIC);
    sqlite3_bind_text(s.st, 3, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
    sqlite3_bind_double(s.st, 4, repeatSeconds);
    const int rc = sqlite3_step(s.st);
    if (rc != SQLITE_DONE) {
        spdlog::error("Reminder store: a reminder could not be kept ({}).", sqlite3_errstr(rc));
        return 0;
    }
    // The row id is kept per connection, so an insert by another process cannot change it. Ids
    // start at 1, which leaves 0 free for failure.
    return sqlite3_last_insert_rowid(db_);
}

bool ReminderStore::Remove(std::int64_t id) {
    if (!EnsureOpen()) return false;
    Statement s(db_, "DELETE FROM reminders WHERE id = ?1");
    if (!s) return false;
    sqlite3_bind_int64(s.st, 1, id);
    // Deleting an unknown id also ends in SQLITE_DONE; the change count tells the two apart.
    return sqlite3_step(s.st) == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

// `where` is pasted into the SQL, so it must stay fixed text, with values passed as ?1. A failure
// gives an empty list, just as no match does, and an error midway ends the list early.
std::vector<Reminder> ReminderStore::Select(const char* where, std::int64_t arg, bool bindArg) {
    std::vector<Reminder> out;
    if (!EnsureOpen()) return out;
    const std::string sql = std::string("SELECT ") + Columns + " FROM reminders " + where;
    Statement s(db_, sql.c_str());
    if (!s) return out;
    if (bindArg) sqlite3_bind_int64(s.st, 1, arg);
    while (sqlite3_step(s.st) == SQLITE_ROW) {
        Reminder r;
        r.id = sqlite3_column_int64(s.st, 0);
        r.fireUtc = sqlite3_column_int64(s.st, 1);
        r.title = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 2));
        r.body = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 3));
        r.repeatSeconds = sqlite3_column_double(s.st, 4);
        // Reading NULL as an integer gives 0, which would pass for a delivery in 1970, so the type
        // is tested first.
        if (sqlite3_column_type(s.st, 5) != SQLITE_NULL) r.deliveredUtc = sqlite3_column_int64(s.st, 5);
        r.daemonId = static_cast<std::uint32_t>(sqlite3_column_int64(s.st, 6));
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<Reminder> ReminderStore::Find(std::int64_t id) {
    auto rows = Select("WHERE id = ?1", id, true);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::vector<Reminder> ReminderStore::Due(std::int64_t nowUtc) {
    return Select("WHERE delivered_utc IS NULL AND fire_utc <= ?1 ORDER BY fire_utc, id", nowUtc, true);
}

// Repeating reminders do not appear here, since MarkDelivered leaves their delivered_utc NULL.
std::vector<Reminder> ReminderStore::Delivered() {
    return Select("WHERE delivered_utc IS NOT NULL ORDER BY id", 0, false);
}

std::optional<std::int64_t> ReminderStore::NextFireUtc() {
    if (!EnsureOpen()) return std::nullopt;
    Statement s(db_, "SELECT min(fire_utc) FROM reminders WHERE delivered_utc IS NULL");
    // min() over no rows still returns one row, holding NULL. The result can lie in the past when
    // a reminder is overdue.
    if (!s || sqlite3_step(s.st) != SQLITE_ROW || sqlite3_column_type(s.st, 0) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int64(s.st, 0);
}

bool ReminderStore::MarkDelivered(std::int64_t id, std::uint32_t daemonId, std::int64_t nowUtc) {
    if (!EnsureOpen()) return false;
    auto row = Find(id);
    if (!row) return false;
    if (row->repeatSeconds > 0) {
        const auto step = static_cast<std::int64_t>(row->repeatSeconds);
        // Counts from the scheduled time, not from now, to keep the rhythm; missed turns collapse
        // into one. With fireUtc 1000, a repeat of 3600 and nowUtc 9000, next goes 4600, 8200,
        // 11800.
        std::int64_t next = row->fireUtc;
        while (next <= nowUtc) next += step;
        Statement s(db_, "UPDATE reminders SET fire_utc = ?2 WHERE id = ?1");
        if (!s) return false;
        sqlite3_bind_int64(s.st, 1, id);
        sqlite3_bind_int64(s.st, 2, next);
        return sqlite3_step(s.st) == SQLITE_DONE;
    }
    // The row stays in the table with the daemon's id until Remove deletes it.
    Statement s(db_, "UPDATE reminders SET delivered_utc = ?2, daemon_id = ?3 WHERE id = ?1");
    if (!s) return false;
    sqlite3_bind_int64(s.st, 1, id);
    sqlite3_bind_int64(s.st, 2, nowUtc);
    sqlite3_bind_int64(s.st, 3, daemonId);
    return sqlite3_step(s.st) == SQLITE_DONE;
}

}  // namespace hl::notifications
