/*
 * Chooses the cloud store the game talks to and implements the one that lives in a local database.
 * Current returns the store given to SetCurrent if there is one, a store that keeps nothing while
 * the data directory is empty, and otherwise a LocalCloudStore opened on first use. The setters
 * write each value together with its kind, and the getters compare that kind before trusting the
 * value, so a mismatch reads like an absent key.
 */
#include "platform/local/cloud/local_cloud_store.h"

#include <memory>

#include "platform/local/storage/kv_store.h"
#include "platform/save_file.h"

namespace hl {

namespace {

// Kinds written with each row, so a value read as another type gives the empty answer.
enum Kind : int { KindBool = 1, KindLong = 2, KindDouble = 3, KindString = 4, KindJson = 5 };

// Not owned: whoever calls SetCurrent keeps the store alive for as long as it is set. Null means
// that Current picks a store itself.
CloudKeyValueStore* g_current = nullptr;

// Without a data directory nothing is kept: every key reads as absent.
class NullCloudStore : public CloudKeyValueStore {
public:
    bool GetBool(std::string_view) override { return false; }
    std::int64_t GetLong(std::string_view) override { return 0; }
    double GetDouble(std::string_view) override { return 0.0; }
    std::string GetString(std::string_view) override { return {}; }
    nlohmann::json GetList(std::string_view) override { return nullptr; }
    nlohmann::json GetDictionary(std::string_view) override { return nullptr; }
    void SetBool(std::string_view, bool) override {}
    void SetLong(std::string_view, std::int64_t) override {}
    void SetDouble(std::string_view, double) override {}
    void SetString(std::string_view, std::string_view) override {}
    void SetList(std::string_view, const nlohmann::json&) override {}
    void SetDictionary(std::string_view, const nlohmann::json&) override {}
};

// The directory is remembered next to the store so that Current can tell when the data directory
// has moved.
struct LocalSlot {
    std::filesystem::path directory;
    std::unique_ptr<LocalCloudStore> store;
};
LocalSlot& Local() {
    static LocalSlot slot;
    return slot;
}

}  // namespace

CloudKeyValueStore& CloudKeyValueStore::Current() {
    if (g_current) return *g_current;
    LocalSlot& slot = Local();
    // Follows the data directory, so tests and a second launch each find their own store.
    const std::filesystem::path& dir = SaveFile::DataDirectory();
    if (dir.empty()) {
        static NullCloudStore none;
        return none;
    }
    // A changed directory replaces the store, which destroys the old one, so a reference obtained
    // from Current earlier must not be kept across such a change.
    if (!slot.store || slot.directory != dir) {
        slot.directory = dir;
        slot.store = std::make_unique<LocalCloudStore>(dir / "cloud.sqlite");
    }
    return *slot.store;
}

void CloudKeyValueStore::SetCurrent(CloudKeyValueStore* store) { g_current = store; }

LocalCloudStore::LocalCloudStore(std::filesystem::path file)
    : store_(std::make_unique<storage::KvStore>(std::move(file), "Cloud store")) {}

LocalCloudStore::~LocalCloudStore() = default;

const std::filesystem::path& LocalCloudStore::file() const { return store_->path(); }

// A row of another kind gives false even if its integer is not 0: after SetLong(key, 1),
// GetBool(key) is false.
bool LocalCloudStore::GetBool(std::string_view key) {
    storage::Row row;
    return store_->Get(key, row) && row.kind == KindBool && row.integer != 0;
}

std::int64_t LocalCloudStore::GetLong(std::string_view key) {
    storage::Row row;
    return store_->Get(key, row) && row.kind == KindLong ? row.integer : 0;
}

double LocalCloudStore::GetDouble(std::string_view key) {
    storage::Row row;
    return store_->Get(key, row) && row.kind == KindDouble ? row.real : 0.0;
}

std::string LocalCloudStore::GetString(std::string_view key) {
    storage::Row row;
    return store_->Get(key, row) && row.kind == KindString ? row.bytes : std::string();
}

// Lists and dictionaries share KindJson, so the kind alone cannot tell them apart and the parsed
// shape is checked as well. After SetList(key, [1,2]), GetDictionary(key) parses the array, sees
// that it is no object and returns a null value. Text that does not parse ends the same way,
// without an exception.
nlohmann::json LocalCloudStore::GetJson(std::string_view key, bool wantArray) {
    storage::Row row;
    if (!store_->Get(key, row) || row.kind != KindJson) return nullptr;
    nlohmann::json j = nlohmann::json::parse(row.bytes, nullptr, false);
    if (j.is_discarded() || (wantArray ? !j.is_array() : !j.is_object())) return nullptr;
    return j;
}

nlohmann::json LocalCloudStore::GetList(std::string_view key) { return GetJson(key, true); }
nlohmann::json LocalCloudStore::GetDictionary(std::string_view key) { return GetJson(key, false); }

void LocalCloudStore::SetBool(std::string_view key, bool value) { store_->PutInteger(key, KindBool, value ? 1 : 0); }
void LocalCloudStore::SetLong(std::string_view key, std::int64_t value) { store_->PutInteger(key, KindLong, value); }
void LocalCloudStore::SetDouble(std::string_view key, double value) { store_->PutReal(key, KindDouble, value); }
void LocalCloudStore::SetString(std::string_view key, std::string_view value) {
    store_->PutText(key, KindString, value);
}
// Anything but an array is ignored and the value stored before stays; SetDictionary does the same
// for anything but an object.
void LocalCloudStore::SetList(std::string_view key, const nlohmann::json& list) {
    if (list.is_array()) store_->PutText(key, KindJson, list.dump());
}
void LocalCloudStore::SetDictionary(std::string_view key, const nlohmann::json& dictionary) {
    if (dictionary.is_object()) store_->PutText(key, KindJson, dictionary.dump());
}

// Every write is already on disk; there is no other device to meet.
void LocalCloudStore::Synchronise() {
    // The listener runs inside this call, before Synchronise returns.
    if (onDidSynchronise) onDidSynchronise(true);
}

}  // namespace hl
