#include "platform/local/storage/kv_store.h"

#include "platform/local/storage/save_thread.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <system_error>

#include <spdlog/spdlog.h>

namespace hl::storage {

namespace {

// Marks our files, so another program's database in the data directory counts as damaged.
constexpr int ApplicationId = 0x484C4B56;  // "HLKV"
// TryOpen treats any other version as damage, so raising this without converting old files first
// would move every existing store aside.
constexpr int SchemaVersion = 1;

// Durability: WAL with synchronous=NORMAL. A write returns once it is in the log in the OS's cache,
// which a killed process cannot lose; the save thread (save_thread.h) then syncs the log to disk, so
// power loss costs at most the writes of the last fraction of a second (a coin picked up just
// before). A transaction (a purchase or a claim with its grant record) is synced before Atomically
// returns, and SaveFile::Flush syncs every store at once, so neither is ever lost. A sync per write
// on the frame thread cost up to 10 ms a coin on a busy disk. Checkpoints stay SQLite's own: each
// one syncs the log and the file, once a thousand pages of writes (hours of play for the coins).
constexpr const char* OpenPragmas =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;";

// The marks are set in the same transaction as the table, so no file has one without the other.
// The value column has no declared type, so SQLite keeps what was bound: the integer 5 and the
// text "5" stay different.
std::string CreateSchema() {
    return fmt::format(
        "BEGIN;"
        "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
        "PRAGMA application_id={};"
        "PRAGMA user_version={};"
        "COMMIT;",
        ApplicationId, SchemaVersion);
}

// Appends to the name itself, where operator/ would make a child: "a.db" and "-wal" give
// "a.db-wal", the way SQLite names its companion files.
std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix) {
    std::filesystem::path out = p;
    out += std::string(suffix);
    return out;
}

// A path that cannot be examined counts as absent; nothing is thrown.
bool Exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

// A rename is durable only once its directory is synced.
void SyncDirectory(const std::filesystem::path& dir) {
    // A bare file name has an empty parent path, which stands for the current directory.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The save thread counts failed flushes too.
std::atomic<int>& ProblemCount() {
    static std::atomic<int> count{0};
    return count;
}

// Returns the first column of the first row. A row turns rc into SQLITE_OK; without a row rc stays
// SQLITE_DONE, which the callers' test against SQLITE_OK treats as failure, so test rc before
// trusting the 0.
int PragmaInt(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    int value = 0;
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

// Read in TryOpen alone, so a store that is already open is not affected.
bool& OpenFailureSimulated() {
    static bool on = false;
    return on;
}

bool& WriteFailureSimulated() {
    static bool on = false;
    return on;
}

}  // namespace

int StoreProblems() { return ProblemCount(); }
void SimulateOpenFailure(bool on) { OpenFailureSimulated() = on; }
void SimulateWriteFailure(bool on) { WriteFailureSimulated() = on; }
void CountStoreProblem() { ++ProblemCount(); }
void ResetStoreProblems() { ProblemCount() = 0; }

// Does not touch the disk; the first read or write opens the file.
KvStore::KvStore(std::filesystem::path path, std::string displayName)
    : path_(std::move(path)), displayName_(std::move(displayName)) {}

KvStore::~KvStore() { Close(); }

void KvStore::Close() {
    // Closing the last connection checkpoints and syncs the log, so the save thread can forget it.
    SaveThread::Retire(log_);
    log_.reset();
    inSharedRead_ = false;  // closing ends the read transaction; it wrote nothing
    for (sqlite3_stmt** st : {&upsert_, &select_, &exists_, &erase_, &eraseAll_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

// Codes such as busy, disk full or an I/O error are left out on purpose: the file may be intact,
// and moving it aside would cost the player their data.
bool KvStore::IsDamageCode(int rc) const {
    // Extended codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff is
    // 11, SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

void KvStore::WriteFailed(std::string_view what, int rc) {
    CountStoreProblem();
    // A full disk fails every write that follows: the first names the fault, the rest are counted only.
    if (writeFaultLogged_) return;
    writeFaultLogged_ = true;
    spdlog::error("{}: could not {} ({}: {}); further failed writes are not logged until one succeeds.", displayName_,
                  what, sqlite3_errstr(rc), db_ != nullptr ? sqlite3_errmsg(db_) : "no database");
}

void KvStore::Written() {
    WriteSucceeded();
    if (log_) SaveThread::Written(*log_);
}

void KvStore::WriteSucceeded() {
    if (!writeFaultLogged_) return;
    writeFaultLogged_ = false;
    spdlog::info("{}: writes succeed again.", displayName_);
}

int KvStore::Step(sqlite3_stmt* statement) {
    if (WriteFailureSimulated()) return SQLITE_FULL;
    return sqlite3_step(statement);
}

bool KvStore::CreateFresh(std::string& why) {
    // Built aside and renamed in, so the store's own name never shows a half-made or empty file.
    const std::filesystem::path fresh = WithSuffix(path_, ".new");
    std::error_code ec;
    // Leftovers of a run killed halfway: an old table would make CREATE TABLE fail, and an old
    // journal could be rolled back into the new file.
    std::filesystem::remove(fresh, ec);
    std::filesystem::remove(WithSuffix(fresh, "-journal"), ec);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, CreateSchema().c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) why = fmt::format("{}: {}", sqlite3_errstr(rc), db != nullptr ? sqlite3_errmsg(db) : "");
    // Closed before the rename and after the message is read, which belongs to the connection. A
    // failed open can still hand back a handle, and closing null does nothing.
    sqlite3_close_v2(db);
    if (rc == SQLITE_OK) {
        std::filesystem::rename(fresh, path_, ec);
        if (ec) why = fmt::format("the new file could not take its name ({})", ec.message());
        else SyncDirectory(path_.parent_path());
    }
    // A successful rename clears ec, so an error from the removals above does not count here.
    if (rc != SQLITE_OK || ec) {
        std::error_code ignored;
        std::filesystem::remove(fresh, ignored);
        std::filesystem::remove(WithSuffix(fresh, "-journal"), ignored);
        return false;
    }
    return true;
}

// Returns 1 when open and ready, 0 when the file is damaged and should be moved aside, -1 when it
// cannot be used now and must stay where it is. After 0 the connection may still be open, which
// MoveAside relies on; after -1 it is closed.
int KvStore::TryOpen(std::string& why) {
    if (OpenFailureSimulated()) {
        why = "database or disk is full (simulated)";
        return -1;
    }
    std::error_code ec;
    const auto status = std::filesystem::status(path_, ec);
    if (!std::filesystem::exists(status)) {
        if (!CreateFresh(why)) return -1;
    } else if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(path_, ec) == 0 && !ec) {
        // SQLite would accept a zero-byte file as a valid empty database. CreateFresh never leaves
        // one under this name, so the contents were lost and this counts as damage.
        why = "the file is empty (0 bytes)";
        return 0;
    }
    // Without SQLITE_OPEN_CREATE, a file that vanishes after the check gives an error instead of
    // an empty database.
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        why = fmt::format("{}: {}", sqlite3_errstr(rc), db_ != nullptr ? sqlite3_errmsg(db_) : "no database");
        Close();
        return -1;
    }
    sqlite3_extended_result_codes(db_, 1);
    // A second copy of the game writing the same file waits for it instead of failing at once.
    sqlite3_busy_timeout(db_, 2000);

    // Opening does not yet read the contents, so a file that is no database at all first shows up
    // here, as SQLITE_NOTADB.
    rc = sqlite3_exec(db_, OpenPragmas, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        int objects = PragmaInt(db_, "SELECT count(*) FROM sqlite_master", rc);
        // Each query runs only if the one before worked; otherwise the 0 of a failed query could
        // pass for an emptied file.
        int version = rc == SQLITE_OK ? PragmaInt(db_, "PRAGMA user_version", rc) : 0;
        int appId = rc == SQLITE_OK ? PragmaInt(db_, "PRAGMA application_id", rc) : 0;
        if (rc == SQLITE_OK) {
            if (objects == 0 && version == 0 && appId == 0) {
                why = "it holds no table: it was emptied";
                return 0;
            } else if (appId != ApplicationId || version != SchemaVersion) {
                why = "it is not one of this game's stores or has an unknown layout";
                return 0;
            } else {
                sqlite3_stmt* st = nullptr;
                rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
                if (rc == SQLITE_OK) {
                    rc = sqlite3_step(st);
                    if (rc == SQLITE_ROW) {
                        // A sound file gives the single row "ok"; otherwise the first row already
                        // describes a problem, so one step is enough.
                        const unsigned char* result = sqlite3_column_text(st, 0);
                        if (result == nullptr || std::string_view(reinterpret_cast<const char*>(result)) != "ok") {
                            why = "its integrity check failed";
                            sqlite3_finalize(st);
                            return 0;
                        }
                        rc = SQLITE_OK;
                    }
                }
                sqlite3_finalize(st);
            }
        }
    }
    // Preparing the statements also tests the table: a missing column makes it fail.
    if (rc == SQLITE_OK && !Prepare()) {
        why = "its table has an unknown layout";
        return 0;
    }
    if (rc != SQLITE_OK) {
        if (IsDamageCode(rc)) {
            why = sqlite3_errstr(rc);
            return 0;
        }
        // The message is built before Close, because it belongs to the connection.
        why = fmt::format("{}: {}", sqlite3_errstr(rc), sqlite3_errmsg(db_));
        Close();
        return -1;
    }
    return 1;
}

// Compiles the statements once for the life of the connection. If one fails, those already made
// stay in their members until Close finalises them.
bool KvStore::Prepare() {
    // Keys and values are always bound, never spliced into the SQL text.
    struct {
        sqlite3_stmt** st;
        const char* sql;
    } statements[] = {
        {&upsert_,
         "INSERT INTO kv(key, kind, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&select_, "SELECT kind, value FROM kv WHERE key = ?1"},
        {&exists_, "SELECT 1 FROM kv WHERE key = ?1"},
        {&erase_, "DELETE FROM kv WHERE key = ?1"},
        {&eraseAll_, "DELETE FROM kv"},
    };
    for (auto& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr) != SQLITE_OK) return false;
    }
    return true;
}

// Leaves the store closed but not unavailable, so the next EnsureOpen builds a fresh file under
// the old name.
void KvStore::MoveAside(std::string_view why) {
    std::filesystem::path target;
    // Takes the first free number, ".damaged-1", then ".damaged-2", so an earlier damaged copy is
    // not overwritten.
    for (int n = 1;; ++n) {
        target = WithSuffix(path_, fmt::format(".damaged-{}", n));
        if (!Exists(target)) break;
    }
    // Renamed while still open: closing a damaged database deletes the log beside it, which is
    // the newest copy of the player's data and belongs with the damaged file.
    std::error_code ec;
    std::filesystem::rename(path_, target, ec);
    if (ec) {
        // The logs are left in place here, since they still belong to the file that kept its name.
        Close();
        spdlog::error("{} was damaged ({}) and could not be moved aside to {} ({}); starting from defaults.",
                      displayName_, why, target.string(), ec.message());
        return;
    }
    std::error_code journalError;
    // SQLite finds a log by the database's name, so both get the same new stem. The "-shm" file is
    // not carried along: it is just an index that SQLite rebuilds from the log.
    for (std::string_view journal : {"-wal", "-journal"}) {
        std::filesystem::path from = WithSuffix(path_, journal);
        if (Exists(from)) std::filesystem::rename(from, WithSuffix(target, journal), journalError);
    }
    Close();
    // A stale log must never be replayed into the fresh file that takes this name.
    for (std::string_view leftover : {"-wal", "-journal", "-shm"})
        std::filesystem::remove(WithSuffix(path_, leftover), journalError);
    std::filesystem::remove(WithSuffix(target, "-shm"), journalError);
    spdlog::error("{} was damaged ({}) and has been moved aside to {}; starting from defaults.", displayName_, why,
                  target.string());
}

bool KvStore::EnsureOpen() {
    if (db_ != nullptr) return true;
    if (unavailable_) return false;
    std::string why;
    int result = TryOpen(why);
    if (result == 0) {
        MoveAside(why);
        result = TryOpen(why);
        if (result == 0) {
            Close();
            why = fmt::format("a fresh file is damaged too: {}", why);
        }
    }
    if (result != 1) {
        MarkUnavailable("opened", why);
        return false;
    }
    log_ = SaveThread::Register(WithSuffix(path_, "-wal"), displayName_);
    return true;
}

// Callers pass finished text, since Close ends the connection an SQLite message comes from. No
// method here clears unavailable_, so it lasts as long as the object.
void KvStore::MarkUnavailable(std::string_view what, std::string_view why) {
    Close();
    unavailable_ = true;
    CountStoreProblem();
    spdlog::error("{} could not be {} ({}); it stays closed for the rest of this session, so nothing it "
                  "holds is overwritten, and progress made now is not kept.",
                  displayName_, what, why);
}

// A failed read closes the whole store: the caller falls back to a default, and saving that
// default later would overwrite a real value that was merely unreadable for a moment.
void KvStore::ReadFailed(std::string_view key, int rc) {
    MarkUnavailable(fmt::format("read at \"{}\"", key),
                    fmt::format("{}: {}", sqlite3_errstr(rc), db_ != nullptr ? sqlite3_errmsg(db_) : "no database"));
}

void KvStore::LogNullValue(std::string_view key) {
    // Once per key: the same key is read many times a session.
    if (std::find(nullKeysLogged_.begin(), nullKeysLogged_.end(), key) != nullKeysLogged_.end()) return;
    nullKeysLogged_.emplace_back(key);
    spdlog::warn("{}: \"{}\" holds no value (NULL); using the default.", displayName_, key);
}

bool KvStore::Put(std::string_view key, int kind, Bind bind, std::int64_t i, double d, std::string_view bytes) {
    EndSharedRead();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!EnsureOpen()) return false;
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, kind);
        switch (bind) {
            case Bind::Integer: sqlite3_bind_int64(upsert_, 3, i); break;
            case Bind::Real: sqlite3_bind_double(upsert_, 3, d); break;
            case Bind::Text:
                sqlite3_bind_text(upsert_, 3, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
                break;
            case Bind::Blob:
                sqlite3_bind_blob(upsert_, 3, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
                break;
        }
        int rc = Step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (rc == SQLITE_DONE) {
            if (!inTransaction_) Written();
            return true;
        }
        // Inside a transaction the other writes would be lost with the file: fail the whole step.
        if (IsDamageCode(rc) && attempt == 0 && !inTransaction_) {
            MoveAside(sqlite3_errstr(rc));
            continue;
        }
        WriteFailed(fmt::format("write \"{}\"", key), rc);
        return false;
    }
    return false;
}

bool KvStore::PutInteger(std::string_view key, int kind, std::int64_t value) {
    return Put(key, kind, Bind::Integer, value, 0.0, {});
}
bool KvStore::PutReal(std::string_view key, int kind, double value) {
    return Put(key, kind, Bind::Real, 0, value, {});
}
bool KvStore::PutText(std::string_view key, int kind, std::string_view value) {
    return Put(key, kind, Bind::Text, 0, 0.0, value);
}
bool KvStore::PutBlob(std::string_view key, int kind, std::string_view bytes) {
    return Put(key, kind, Bind::Blob, 0, 0.0, bytes);
}

// False means absent, NULL or failed. On success just the field matching out.sqlType is filled and
// the others keep their old contents, so look at sqlType before reading one.
bool KvStore::Get(std::string_view key, Row& out) {
    if (!EnsureOpen()) return false;
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(select_);
    bool found = rc == SQLITE_ROW;
    if (found) {
        out.kind = sqlite3_column_int(select_, 0);
        // Asked before any value is fetched, because fetching may convert the column and make its
        // type unreliable.
        out.sqlType = sqlite3_column_type(select_, 1);
        switch (out.sqlType) {
            case SQLITE_INTEGER: out.integer = sqlite3_column_int64(select_, 1); break;
            case SQLITE_FLOAT: out.real = sqlite3_column_double(select_, 1); break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const void* data = out.sqlType == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(select_, 1))
                                                              : sqlite3_column_blob(select_, 1);
                // Asked after the pointer, the order SQLite requires. The length is in bytes, so
                // zero bytes inside the data survive.
                int size = sqlite3_column_bytes(select_, 1);
                // A zero-length blob comes back as a null pointer; the empty literal stands in for
                // it.
                out.bytes.assign(static_cast<const char*>(data) ? static_cast<const char*>(data) : "",
                                 static_cast<std::size_t>(size));
                break;
            }
            default:
                LogNullValue(key);
                found = false;
                break;
        }
    }
    // The column pointers die here, which is why the bytes were copied into out first.
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        if (IsDamageCode(rc)) {
            // This read reports nothing found; the next call starts on a fresh file.
            MoveAside(sqlite3_errstr(rc));
        } else {
            ReadFailed(key, rc);
        }
        return false;
    }
    return found;
}

// Looks for the row alone, so a key holding NULL counts as present here while Get returns false
// for it.
bool KvStore::Contains(std::string_view key) {
    if (!EnsureOpen()) return false;
    sqlite3_bind_text(exists_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(exists_);
    sqlite3_reset(exists_);
    sqlite3_clear_bindings(exists_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        if (IsDamageCode(rc)) {
            MoveAside(sqlite3_errstr(rc));
        } else {
            ReadFailed(key, rc);
        }
    }
    return rc == SQLITE_ROW;
}

bool KvStore::Erase(std::string_view key) {
    EndSharedRead();
    if (!EnsureOpen()) return false;
    sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = Step(erase_);
    sqlite3_reset(erase_);
    sqlite3_clear_bindings(erase_);
    if (rc == SQLITE_DONE) {
        if (!inTransaction_) Written();
        return true;
    }
    if (IsDamageCode(rc)) {
        MoveAside(sqlite3_errstr(rc));
        return true;  // the fresh store has no such key
    }
    WriteFailed(fmt::format("delete \"{}\"", key), rc);
    return false;
}

bool KvStore::EraseAll() {
    EndSharedRead();
    if (!EnsureOpen()) return false;
    int rc = Step(eraseAll_);
    sqlite3_reset(eraseAll_);
    if (rc == SQLITE_DONE) {
        Written();
        return true;
    }
    if (IsDamageCode(rc)) {
        MoveAside(sqlite3_errstr(rc));
        return true;
    }
    WriteFailed("delete every key", rc);
    return false;
}

bool KvStore::RemoveFiles() {
    // The erase is one durable transaction: a kill after it never brings the old values back.
    if (!EraseAll()) return false;
    Close();  // the last connection checkpoints and deletes the log
    std::error_code ec;
    // With a log still beside it the emptied file stays: removing only one of the pair could
    // let that log be replayed into the next, fresh file.
    if (Exists(WithSuffix(path_, "-wal"))) return true;
    // Errors are ignored: the file is already emptied, and one that stays behind opens as a valid
    // store without keys.
    std::filesystem::remove(path_, ec);
    std::filesystem::remove(WithSuffix(path_, "-shm"), ec);
    return true;
}

bool KvStore::Atomically(const std::function<bool()>& body) {
    if (inTransaction_) return body();
    EndSharedRead();
    if (!EnsureOpen()) return false;
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        WriteFailed("begin a transaction", rc);
        return false;
    }
    inTransaction_ = true;
    const bool ok = body();
    inTransaction_ = false;
    if (ok) {
        // A full disk often lets the writes into the page cache and fails only here.
        rc = WriteFailureSimulated() ? SQLITE_FULL : sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            WriteSucceeded();
            // On disk before the caller pays or finishes a purchase; a failed sync is counted and logged
            // there, while the commit itself stands (it is in the log and survives a kill).
            if (log_) SaveThread::FlushNow(*log_);
            return true;
        }
        WriteFailed("commit a transaction", rc);
    }
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// Lets a run of reads share one lock and see one state of the file. False is no obstacle to
// reading: Get then works on its own, or within the transaction already running, as SQLite does
// not nest BEGIN.
bool KvStore::BeginSharedRead() {
    if (inTransaction_ || inSharedRead_ || !EnsureOpen()) return false;
    // Deferred: the read lock is taken by the first read and kept until EndSharedRead.
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    inSharedRead_ = true;
    return true;
}

// Writers call this too, so a write in the middle of a shared read ends it early, and the reader's
// own later call does nothing.
void KvStore::EndSharedRead() {
    if (!inSharedRead_) return;
    inSharedRead_ = false;
    // Autocommit being on means SQLite has already ended the transaction, for instance after an
    // error, and a COMMIT would fail.
    if (db_ == nullptr || sqlite3_get_autocommit(db_) != 0) return;
    // Nothing was written in it, so ending it cannot lose anything.
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace hl::storage
