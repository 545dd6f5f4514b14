/*
 * Keeps one store account in an SQLite file: its id, locale and currency, and a row for each kept
 * sale. Open must succeed first: it checks the file, creates the tables and either reads the
 * account's values or writes them once for a new account. After that rows are added, marked
 * finished or refunded, and Select reads them back for both queries. A null db_ means closed, and
 * the transaction methods then return an empty or false result. Damage found while reading closes
 * the account for good until the next Open.
 */
#include "platform/local/billing/store_account.h"

#include <sqlite3.h>

#include <system_error>

#include "platform/engine.h"

namespace hl {

namespace {

// Run on every Open, so each statement must do nothing when its table exists. AddTransaction
// leaves out the finished column and relies on its default of 0.
constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS account(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS transactions("
    "  seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT UNIQUE NOT NULL, product TEXT NOT NULL,"
    "  state INTEGER NOT NULL, verification INTEGER NOT NULL, error TEXT NOT NULL DEFAULT '',"
    "  finished INTEGER NOT NULL DEFAULT 0);";

// Folds the upper half into the lower with XOR, so both halves count, then writes eight digits
// from the last to the first. 0x0000000100000002 folds to 3 and gives "00000003".
std::string Hex32(std::uint64_t v) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s(8, '0');
    std::uint32_t x = static_cast<std::uint32_t>(v ^ (v >> 32));
    for (int i = 7; i >= 0; --i, x >>= 4) s[static_cast<std::size_t>(i)] = digits[x & 15u];
    return s;
}

// FNV-1a hashing, where the multiplication is meant to wrap. A caller can pass its own start value
// to mix something else in, as Open does with the time. Reading unsigned chars keeps bytes above
// 127 from being sign-extended.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

StoreAccount::~StoreAccount() { Close(); }

// Can be called repeatedly. Every statement must be finalized before it, because sqlite3_close
// refuses a connection that still has one.
void StoreAccount::Close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool StoreAccount::Exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // SQLite may leave the message null, for instance when memory runs out, so the text for
        // the code stands in.
        LogError("The store account {} cannot be used ({}).", path_.string(), message ? message : sqlite3_errstr(rc));
        // The message is allocated by SQLite and must be freed by it; null is allowed.
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool StoreAccount::QuickCheck() {
    // The check answers with rows: a single "ok", or one row per fault it found.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
    std::string fault;
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        const std::string_view row = text ? reinterpret_cast<const char*>(text) : "no answer";
        // Only the first fault is kept for the log. It is copied, since the column's text is gone
        // after the next step.
        if (row != "ok" && fault.empty()) fault = row;
        // Turns the row result back into OK, which the loop condition needs to take another step.
        rc = SQLITE_OK;
    }
    // Covers a check that could not be prepared or broke off without naming a fault. The message
    // is read before finalizing, which could change it.
    if (rc != SQLITE_DONE && rc != SQLITE_OK && fault.empty()) fault = sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    if (fault.empty()) return true;
    LogDamage(fault);
    return false;
}

// Only logs. Closing is left to the caller, which may have a statement to finalize first.
void StoreAccount::LogDamage(std::string_view what) {
    LogError("The store account {} is damaged ({}); it is left as it is and the store is closed for this launch.",
             path_.string(), what);
}

// The locale and currency are used only when the folder holds no account yet; an existing account
// keeps its stored ones.
bool StoreAccount::Open(const std::filesystem::path& folder, const std::string& locale, const std::string& currency) {
    Close();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    path_ = folder / "store.sqlite";
    if (ec || !std::filesystem::is_directory(folder)) {
        LogError("The store account folder {} cannot be made ({}); the store is closed for this launch.",
                 folder.string(), ec ? ec.message() : "not a folder");
        return false;
    }
    if (sqlite3_open_v2(path_.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // A failed open usually still gives a handle, which carries the message and has to be
        // closed. It is null only when SQLite could not allocate it.
        LogError("The store account {} cannot be opened ({}); the store is closed for this launch.", path_.string(),
                 db_ ? sqlite3_errmsg(db_) : "out of memory");
        Close();
        return false;
    }
    // Waits up to two seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    // A damaged file stays as it is for a look later; the game carries on without the store.
    if (!Exec("PRAGMA synchronous=FULL;") || !QuickCheck() || !Exec(Schema)) {
        // The check comes before the schema, so a file that fails it is closed before any table is
        // created in it.
        Close();
        return false;
    }
    id_ = Value("id");
    locale_ = Value("locale");
    currency_ = Value("currency");
    // Every account gets an id when it is made, so an empty one marks a new account.
    if (id_.empty()) {
        // New account: an id that keeps its transaction ids apart from other accounts' in one data folder.
        const std::string absolute = std::filesystem::absolute(folder, ec).lexically_normal().string();
        // The path is hashed from a start value taken from the clock, so an account made again in
        // the same folder gets a different start.
        id_ = Hex32(Fnv1a(absolute, static_cast<std::uint64_t>(Clock::Now().ticks)));
        locale_ = locale;
        currency_ = currency;
        // Takes the write lock at once and groups the three values, so the file never holds an id
        // without its locale and currency.
        if (!Exec("BEGIN IMMEDIATE;")) {
            Close();
            return false;
        }
        const bool ok = SetValue("id", id_) && SetValue("locale", locale_) && SetValue("currency", currency_);
        if (!ok || !Exec("COMMIT;")) {
            sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
            Close();
            return false;
        }
    }
    return true;
}

// A missing key gives an empty string, which Open relies on to recognise a new account. The
// database must be open.
std::string StoreAccount::Value(const char* key) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM account WHERE key=?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            if (text) out = reinterpret_cast<const char*>(text);
        }
    }
    sqlite3_finalize(st);
    return out;
}

bool StoreAccount::SetValue(const char* key, const std::string& value) {
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO account(key, value) VALUES(?1, ?2)", -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        // SQLite doesn't copy a static binding; the key outlives the statement, which is finalized
        // before returning.
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    if (!ok) LogError("The store account {} cannot be written ({}).", path_.string(), sqlite3_errmsg(db_));
    sqlite3_finalize(st);
    return ok;
}

// Returns the new row's id, or nothing when the sale was not stored, in which case the caller must
// not grant it. With account id "1a2b3c4d" and 4 as the highest seq, the new id is "1a2b3c4d-5";
// an empty table starts at 1.
std::optional<std::string> StoreAccount::AddTransaction(const std::string& product, StoreTransactionState state,
                                                         StoreVerificationState verification, const std::string& error) {
    if (!db_) return std::nullopt;
    // The id follows the row number, so the insert and the id are one statement's work.
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "INSERT INTO transactions(id, product, state, verification, error) "
        "VALUES(?1 || '-' || (SELECT IFNULL(MAX(seq), 0) + 1 FROM transactions), ?2, ?3, ?4, ?5) RETURNING id";
    std::optional<std::string> id;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, id_.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, product.c_str(), -1, SQLITE_TRANSIENT);
        // The enums are stored as plain numbers, so reordering their values would change the
        // meaning of existing files.
        sqlite3_bind_int(st, 3, static_cast<int>(state));
        sqlite3_bind_int(st, 4, static_cast<int>(verification));
        sqlite3_bind_text(st, 5, error.c_str(), -1, SQLITE_TRANSIENT);
        // Copied at once, because the next step invalidates the column's text.
        if (sqlite3_step(st) == SQLITE_ROW) id = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // RETURNING rows are written when the statement runs to its end.
        if (id && sqlite3_step(st) != SQLITE_DONE) id.reset();
    }
    if (!id) LogError("The store account {} cannot keep a transaction ({}).", path_.string(), sqlite3_errmsg(db_));
    sqlite3_finalize(st);
    return id;
}

// True means the statement ran, not that a row changed: an unknown id matches nothing and still
// succeeds, and marking twice is harmless.
bool StoreAccount::MarkFinished(const std::string& transactionId) {
    if (!db_) return false;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "UPDATE transactions SET finished=1 WHERE id=?1", -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(st, 1, transactionId.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    if (!ok) LogError("The store account {} cannot finish a transaction ({}).", path_.string(), sqlite3_errmsg(db_));
    sqlite3_finalize(st);
    return ok;
}

// Turns every purchased row of the product into a refunded one, not just the latest. With no such
// row it still returns true.
bool StoreAccount::Revoke(const std::string& product) {
    if (!db_) return false;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "UPDATE transactions SET state=?2 WHERE product=?1 AND state=?3", -1, &st,
                                 nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(st, 1, product.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, static_cast<int>(StoreTransactionState::Refunded));
        sqlite3_bind_int(st, 3, static_cast<int>(StoreTransactionState::Purchased));
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    return ok;
}

// The condition is pasted into the SQL unbound, so it must be fixed text, as both callers pass.
// Rows come back oldest first.
std::vector<StoredTransaction> StoreAccount::Select(const char* where) {
    std::vector<StoredTransaction> out;
    if (!db_) return out;
    const std::string sql = std::string("SELECT id, product, state, verification, error, finished FROM transactions WHERE ") +
                            where + " ORDER BY seq";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        int rc = SQLITE_OK;
        std::string damage;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            // Each column must hold the type the schema gives it; anything else is damage, not data.
            const auto text = [&](int column, std::string& into) {
                // The type is tested before the value is fetched, because sqlite3_column_text
                // would convert a number to text and hide the fault.
                if (sqlite3_column_type(st, column) != SQLITE_TEXT) return false;
                into = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
                return true;
            };
            const auto integer = [&](int column, int& into) {
                if (sqlite3_column_type(st, column) != SQLITE_INTEGER) return false;
                into = sqlite3_column_int(st, column);
                return true;
            };
            StoredTransaction t;
            int state = 0, verification = 0, finished = 0;
            if (!text(0, t.id) || !text(1, t.product) || !integer(2, state) || !integer(3, verification) ||
                !text(4, t.error) || !integer(5, finished)) {
                damage = "a transaction has a missing or wrongly typed value";
                break;
            }
            // Checked before the casts, so no value outside the enums gets through. Such a row is
            // only skipped, while a wrongly typed one closes the account.
            if (state < 0 || state > static_cast<int>(StoreTransactionState::Refunded) || verification < 0 ||
                verification > static_cast<int>(StoreVerificationState::Failed)) {
                LogWarning("The store account's transaction {} has an unknown state; it is left out.", t.id);
                continue;
            }
            t.state = static_cast<StoreTransactionState>(state);
            t.verification = static_cast<StoreVerificationState>(verification);
            t.finished = finished != 0;
            out.push_back(std::move(t));
        }
        // The loop also ends on a read error; only SQLITE_DONE means that all rows were seen.
        if (damage.empty() && rc != SQLITE_DONE) damage = sqlite3_errmsg(db_);
        if (!damage.empty()) {
            // Must come before Close, which can't close the connection while this statement
            // exists.
            sqlite3_finalize(st);
            LogDamage(damage);
            Close();
            // Rows already read are dropped too, so callers never work with part of a damaged
            // list.
            return {};
        }
    } else {
        LogError("The store account {} cannot be read ({}).", path_.string(), sqlite3_errmsg(db_));
    }
    sqlite3_finalize(st);
    return out;
}

// Selects by the finished mark alone, whatever the row's state.
std::vector<StoredTransaction> StoreAccount::Unfinished() { return Select("finished=0"); }

// The numbers stand for the stored Purchased state and Failed verification, so they must follow
// the enums. Whether a sale is finished plays no part.
std::vector<StoredTransaction> StoreAccount::Purchases() { return Select("state=0 AND verification<>2"); }

}  // namespace hl
