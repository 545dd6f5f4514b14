/*
 * Owns the open stores, one for each save file and one each for preferences and protected
 * preferences, and puts typed reads and writes on top of them. An access looks up its store,
 * creates the object on first use, and hands a value back only if its stored kind and SQLite type
 * match the request. A data directory must be set first; without one, reads find nothing and
 * writes are dropped. Closing or changing the directory destroys the stores, so no KvStore pointer
 * may be kept across it. The shared table of stores has no lock of its own.
 */
#include "platform/local/storage/stores.h"

#include <map>
#include <memory>
#include <string>
#include <system_error>

#include <sqlite3.h>
#include <spdlog/spdlog.h>

#include "platform/local/storage/save_thread.h"
#include "platform/save_file.h"

namespace hl {

namespace {

// Both names are refused for save files in IsValidSaveFileName; a further fixed store needs its
// name added there too.
constexpr std::string_view PreferencesFileName = "prefs";
constexpr std::string_view ObscuredFileName = "obscured";

struct Stores {
    // Empty means that none has been set.
    std::filesystem::path directory;
    // Limits the error to once for each SetDataDirectory, as every access would otherwise repeat
    // it.
    bool missingDirectoryLogged = false;
    // The transparent comparator lets find take a string_view without building a string for each
    // access.
    std::map<std::string, std::unique_ptr<storage::KvStore>, std::less<>> saveFiles;
    std::unique_ptr<storage::KvStore> preferences;
    std::unique_ptr<storage::KvStore> obscured;
};

Stores& TheStores() {
    static Stores stores;
    return stores;
}

bool HaveDirectory() {
    Stores& s = TheStores();
    if (!s.directory.empty()) return true;
    if (!s.missingDirectoryLogged) {
        spdlog::error("No data directory is set; saved values will not be kept.");
        s.missingDirectoryLogged = true;
    }
    return false;
}

std::filesystem::path FileFor(std::string_view name) {
    std::filesystem::path p = TheStores().directory / std::string(name);
    // Appended, not set with replace_extension, which would cut a name at its last dot: slot.1 and
    // slot.2 would both become slot.sqlite.
    p += ".sqlite";
    return p;
}

// A save-file name becomes a file name: plain characters only, so no name can leave the data
// directory or collide with the preference stores.
bool IsValidSaveFileName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    if (name == PreferencesFileName || name == ObscuredFileName) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // The first character must be a letter or digit, so a-1 passes while -a and .a do not.
        // Separators and bytes outside ASCII fail at every position.
        if (!alnum && (i == 0 || (c != '_' && c != '-' && c != '.'))) return false;
    }
    return name.find("..") == std::string_view::npos;
}

// The slot keeps ownership. A store that has become unavailable stays in its slot, so it is not
// tried again until CloseAll empties the slot.
storage::KvStore* Lazy(std::unique_ptr<storage::KvStore>& slot, std::string_view fileName, const char* display) {
    if (!HaveDirectory()) return nullptr;
    if (!slot) slot = std::make_unique<storage::KvStore>(FileFor(fileName), display);
    return slot.get();
}

}  // namespace

namespace storage {

// Names already in the map skip the validity check. A new valid name gets an entry even if the
// caller only wants to read; an invalid one is logged on each call and gets none.
KvStore* SaveFileStore(std::string_view file) {
    if (!HaveDirectory()) return nullptr;
    Stores& s = TheStores();
    if (auto it = s.saveFiles.find(file); it != s.saveFiles.end()) return it->second.get();
    if (!IsValidSaveFileName(file)) {
        spdlog::error("\"{}\" cannot name a save file (letters, digits, '_', '-' and '.' only); nothing was kept.",
                      file);
        return nullptr;
    }
    auto store = std::make_unique<KvStore>(FileFor(file), fmt::format("Save file {}", file));
    // Taken before the move below, which leaves `store` empty.
    KvStore* raw = store.get();
    s.saveFiles.emplace(std::string(file), std::move(store));
    return raw;
}

KvStore* PreferencesStore() { return Lazy(TheStores().preferences, PreferencesFileName, "Preferences file"); }

KvStore* ObscuredStore() { return Lazy(TheStores().obscured, ObscuredFileName, "Protected preferences file"); }

// ---- SaveFile's typed rows ----

namespace {

// These kinds share SQLite's integer type, so ReadInteger accepts any of them and leaves it to the
// range check whether the value fits.
bool IsIntegerKind(int kind) {
    return kind == static_cast<int>(ValueKind::Int) || kind == static_cast<int>(ValueKind::Int64) ||
           kind == static_cast<int>(ValueKind::Bool);
}

// The number comes from the file and may match no enumerator, so the return after the switch is
// reachable.
const char* KindName(int kind) {
    switch (static_cast<ValueKind>(kind)) {
        case ValueKind::Int: return "an integer";
        case ValueKind::Int64: return "a 64-bit integer";
        case ValueKind::Bool: return "a boolean";
        case ValueKind::Float: return "a number";
        case ValueKind::String: return "a string";
        case ValueKind::Json: return "a record";
        case ValueKind::Blob: return "protected data";
    }
    return "an unknown kind of value";
}

void LogWrongKind(const KvStore& store, std::string_view key, int kind, const char* wanted) {
    spdlog::warn("{}: \"{}\" holds {}, not {}; using the default.", store.displayName(), key, KindName(kind), wanted);
}

}  // namespace

// The kind is stored beside the value for the reads to check. False covers a missing directory, an
// invalid name and a refused write alike.
bool WriteInteger(std::string_view file, std::string_view key, ValueKind kind, std::int64_t value) {
    KvStore* store = SaveFileStore(file);
    return store != nullptr && store->PutInteger(key, static_cast<int>(kind), value);
}

bool WriteReal(std::string_view file, std::string_view key, double value) {
    KvStore* store = SaveFileStore(file);
    return store != nullptr && store->PutReal(key, static_cast<int>(ValueKind::Float), value);
}

bool WriteText(std::string_view file, std::string_view key, ValueKind kind, std::string_view value) {
    KvStore* store = SaveFileStore(file);
    return store != nullptr && store->PutText(key, static_cast<int>(kind), value);
}

// Both limits are inclusive. An absent key gives nothing silently, while a wrong kind or a value
// out of range is logged first.
std::optional<std::int64_t> ReadInteger(std::string_view file, std::string_view key, std::int64_t min,
                                        std::int64_t max) {
    KvStore* store = SaveFileStore(file);
    Row row;
    if (store == nullptr || !store->Get(key, row)) return std::nullopt;
    // Two separate facts: kind is the number written with the value, sqlType is what SQLite
    // actually holds. Row.integer is used only when both agree.
    if (!IsIntegerKind(row.kind) || row.sqlType != SQLITE_INTEGER) {
        LogWrongKind(*store, key, row.kind, "an integer");
        return std::nullopt;
    }
    // Refuses instead of truncating: 3000000000 read with the limits of a 32-bit int gives
    // nothing, not a negative number.
    if (row.integer < min || row.integer > max) {
        spdlog::warn("{}: \"{}\" holds {}, out of range for its type; using the default.", store->displayName(), key,
                     row.integer);
        return std::nullopt;
    }
    return row.integer;
}

std::optional<double> ReadReal(std::string_view file, std::string_view key) {
    KvStore* store = SaveFileStore(file);
    Row row;
    if (store == nullptr || !store->Get(key, row)) return std::nullopt;
    if (row.kind == static_cast<int>(ValueKind::Float) && row.sqlType == SQLITE_FLOAT) return row.real;
    LogWrongKind(*store, key, row.kind, "a number");
    return std::nullopt;
}

// The kind must match exactly, so a record stored as Json is not handed out as a plain String
// although both are text.
std::optional<std::string> ReadText(std::string_view file, std::string_view key, ValueKind kind) {
    KvStore* store = SaveFileStore(file);
    Row row;
    if (store == nullptr || !store->Get(key, row)) return std::nullopt;
    // The explicit move is needed because a member of a local is not moved from implicitly on
    // return.
    if (row.kind == static_cast<int>(kind) && row.sqlType == SQLITE_TEXT) return std::move(row.bytes);
    LogWrongKind(*store, key, row.kind, KindName(static_cast<int>(kind)));
    return std::nullopt;
}

void LogBadRecord(std::string_view file, std::string_view key, std::string_view why) {
    spdlog::warn("Save file {}: the record \"{}\" could not be read ({}); using the default.", file, key, why);
}

}  // namespace storage

// ---- SaveFile ----

void SaveFile::SetDataDirectory(const std::filesystem::path& directory) {
    // Comes first because open stores keep their full paths and would go on writing to the old
    // directory.
    CloseAll();
    Stores& s = TheStores();
    s.directory = directory;
    s.missingDirectoryLogged = false;
    // With an error code a failure is logged instead of thrown, and the path stays set.
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) spdlog::error("The data directory {} could not be created ({}).", directory.string(), ec.message());
}

const std::filesystem::path& SaveFile::DataDirectory() { return TheStores().directory; }

int SaveFile::ProblemCount() { return storage::StoreProblems(); }

// An invalid name and a missing directory count as closed too. Asking about a valid new name
// creates its store object.
bool SaveFile::IsClosed(std::string_view file) {
    storage::KvStore* store = storage::SaveFileStore(file);
    return store == nullptr || store->unavailable();
}

void SaveFile::CloseAll() {
    // Stopped first, while the logs are still registered, so the last round can sync them before
    // the stores go. The next store that opens starts the thread again.
    storage::SaveThread::Stop();
    // After the stop, so failures of that final flush are not carried into the count for the next
    // directory.
    storage::ResetStoreProblems();
    Stores& s = TheStores();
    // Destroys the stores; pointers returned earlier by SaveFileStore are dangling from here on.
    s.saveFiles.clear();
    s.preferences.reset();
    s.obscured.reset();
}

// Covers both preference stores as well as the save files, and blocks the caller until the disk
// has answered.
bool SaveFile::Flush() { return storage::SaveThread::FlushAll(); }

// Groups the reads made in `body` under one lock and snapshot. `file` is only a view and has to
// stay valid until `body` has returned.
void SaveFile::ReadTogether(std::string_view file, const std::function<void()>& body) {
    storage::KvStore* store = storage::SaveFileStore(file);
    // The grouping is only a saving: when it cannot begin, `body` still runs and each read stands
    // alone.
    if (store == nullptr || !store->BeginSharedRead()) return body();
    // Ending in a destructor releases the read transaction even when `body` throws.
    struct End {
        std::string_view file;
        // Looked up again: `body` may have closed the stores.
        ~End() {
            // Uses find, not SaveFileStore, which would create the store anew if `body` had closed
            // it.
            Stores& s = TheStores();
            if (auto it = s.saveFiles.find(file); it != s.saveFiles.end()) it->second->EndSharedRead();
        }
    } end{file};
    body();
}

bool SaveFile::KeyExists(std::string_view key, std::string_view file) {
    storage::KvStore* store = storage::SaveFileStore(file);
    return store != nullptr && store->Contains(key);
}

bool SaveFile::DeleteKey(std::string_view key, std::string_view file) {
    storage::KvStore* store = storage::SaveFileStore(file);
    return store != nullptr && store->Erase(key);
}

// The store object stays in the map, so pointers to it remain valid after its files are gone.
bool SaveFile::DeleteFile(std::string_view file) {
    storage::KvStore* store = storage::SaveFileStore(file);
    return store != nullptr && store->RemoveFiles();
}

// ---- Preferences ----

namespace {

// Stricter than ReadInteger: the kind must be the very one asked for, so an Int64 row does not
// satisfy a request for Int.
std::optional<storage::Row> PreferenceRow(std::string_view key, storage::ValueKind kind, int sqlType) {
    storage::KvStore* store = storage::PreferencesStore();
    storage::Row row;
    if (store == nullptr || !store->Get(key, row)) return std::nullopt;
    if (row.kind != static_cast<int>(kind) || row.sqlType != sqlType) {
        storage::LogWrongKind(*store, key, row.kind, storage::KindName(static_cast<int>(kind)));
        return std::nullopt;
    }
    return row;
}

}  // namespace

// The setters here return nothing, so a refused write shows only in the log and in
// SaveFile::ProblemCount.
void Preferences::SetInt(std::string_view key, int value) {
    if (storage::KvStore* store = storage::PreferencesStore())
        store->PutInteger(key, static_cast<int>(storage::ValueKind::Int), value);
}

int Preferences::GetInt(std::string_view key, int defaultValue) {
    auto row = PreferenceRow(key, storage::ValueKind::Int, SQLITE_INTEGER);
    return row ? static_cast<int>(row->integer) : defaultValue;
}

void Preferences::SetFloat(std::string_view key, float value) {
    if (storage::KvStore* store = storage::PreferencesStore())
        store->PutReal(key, static_cast<int>(storage::ValueKind::Float), value);
}

float Preferences::GetFloat(std::string_view key, float defaultValue) {
    auto row = PreferenceRow(key, storage::ValueKind::Float, SQLITE_FLOAT);
    // Every finite float widens to double exactly, so narrowing it again returns the same value
    // that SetFloat was given.
    return row ? static_cast<float>(row->real) : defaultValue;
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    if (storage::KvStore* store = storage::PreferencesStore())
        store->PutText(key, static_cast<int>(storage::ValueKind::String), value);
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    auto row = PreferenceRow(key, storage::ValueKind::String, SQLITE_TEXT);
    return row ? std::move(row->bytes) : std::string(defaultValue);
}

// True for a row of any kind, so a getter for another type can still return its default.
bool Preferences::HasKey(std::string_view key) {
    storage::KvStore* store = storage::PreferencesStore();
    return store != nullptr && store->Contains(key);
}

void Preferences::DeleteKey(std::string_view key) {
    if (storage::KvStore* store = storage::PreferencesStore()) store->Erase(key);
}

// Empties only this store; protected preferences and save files keep their rows.
void Preferences::DeleteAll() {
    if (storage::KvStore* store = storage::PreferencesStore()) store->EraseAll();
}

// Setters write to the store at once, so nothing waits here; SaveFile::Flush is what makes the
// writes durable before it returns.
void Preferences::Save() {}

}  // namespace hl
