#pragma once
// One SQLite database of typed key-value rows; the three stores (save files, preferences,
// protected preferences) are each one of these in the data directory.
//
// A store that cannot be opened or read (disk full, read-only folder, I/O error) becomes
// unavailable for the rest of the session: every later read gives nothing and every write is
// refused, so values it never read cannot be written over what it holds. A damaged file (not a
// database of ours, failed integrity check, 0 bytes, no table) is moved aside and a fresh one is
// made. A fresh file is built under a temporary name and renamed into place, so a file under the
// store's own name always held our table and an empty one is damage, not a first launch.
// Every failure is logged and counted in StoreProblems().
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hl::storage {

class LogFile;

struct Row {
    int kind = 0;     // ValueKind written with the value
    int sqlType = 0;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_BLOB
    std::int64_t integer = 0;
    double real = 0.0;
    std::string bytes;  // text or blob
};

class KvStore {
public:
    // displayName names the store in log lines ("Save file SaveData").
    KvStore(std::filesystem::path path, std::string displayName);
    ~KvStore();
    KvStore(const KvStore&) = delete;
    KvStore& operator=(const KvStore&) = delete;

    bool PutInteger(std::string_view key, int kind, std::int64_t value);
    bool PutReal(std::string_view key, int kind, double value);
    bool PutText(std::string_view key, int kind, std::string_view value);
    bool PutBlob(std::string_view key, int kind, std::string_view bytes);
    // False when the key is absent or the store cannot be read.
    bool Get(std::string_view key, Row& out);
    bool Contains(std::string_view key);
    bool Erase(std::string_view key);
    bool EraseAll();
    // Erases every row, closes, and removes the files when that cannot leave a stale journal behind.
    bool RemoveFiles();
    void Close();
    // Runs the writes `body` makes as one transaction: after a crash or a power cut all of them are
    // stored or none, and they are synced before it returns. False (rolled back, logged) when the
    // store cannot be written or `body` returns false. Single writes return unsynced (save_thread.h).
    bool Atomically(const std::function<bool()>& body);
    // Reads from here to EndSharedRead share one read transaction (one lock of the file, one snapshot)
    // instead of taking one each. Any write, transaction or close ends it first, so writes commit at
    // once as without it. False (nothing begun) when the store cannot be opened or is in a transaction.
    bool BeginSharedRead();
    void EndSharedRead();

    const std::filesystem::path& path() const { return path_; }
    const std::string& displayName() const { return displayName_; }
    // True once opening or reading failed in this session; cleared only by a new KvStore.
    bool unavailable() const { return unavailable_; }

private:
    enum class Bind { Integer, Real, Text, Blob };
    bool Put(std::string_view key, int kind, Bind bind, std::int64_t i, double d, std::string_view bytes);
    bool EnsureOpen();
    // 1 opened, 0 damaged (caller moves it aside), -1 cannot open for another reason; `why` says which.
    int TryOpen(std::string& why);
    bool CreateFresh(std::string& why);
    bool Prepare();
    void MoveAside(std::string_view why);
    bool IsDamageCode(int rc) const;
    // A write, delete or commit that failed: counted always, logged once until a write succeeds again.
    void WriteFailed(std::string_view what, int rc);
    void WriteSucceeded();
    // A write outside a transaction reached the OS: the save thread syncs it soon.
    void Written();
    int Step(sqlite3_stmt* statement);
    // After a failed open or read: closed for the session, one log line.
    void MarkUnavailable(std::string_view what, std::string_view why);
    // A step that failed but was neither damage nor a read: logged and counted.
    void ReadFailed(std::string_view key, int rc);
    void LogNullValue(std::string_view key);

    std::filesystem::path path_;
    std::string displayName_;
    sqlite3* db_ = nullptr;
    std::shared_ptr<LogFile> log_;  // the save thread's handle on this store's log while it is open
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* exists_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
    bool unavailable_ = false;
    bool writeFaultLogged_ = false;
    std::vector<std::string> nullKeysLogged_;
    bool inTransaction_ = false;
    bool inSharedRead_ = false;
};

// Failures (open, read or write) of any store since the data directory was set; the game tells
// the player once when this rises above zero.
int StoreProblems();
void CountStoreProblem();
void ResetStoreProblems();

// For tests that cannot fill a disk (no root for a small tmpfs): every open then fails as a
// full disk would make it fail.
void SimulateOpenFailure(bool on);
// Likewise for a disk that fills while the stores are open: every write, delete and commit fails as
// a full disk makes it fail.
void SimulateWriteFailure(bool on);

}  // namespace hl::storage
