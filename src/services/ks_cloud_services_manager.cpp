#include "services/ks_cloud_services_manager.h"

#include "data/ks_data_manager.h"

namespace game {

namespace {
hl::CloudKeyValueStore& Store() { return hl::CloudKeyValueStore::Current(); }
}  // namespace

void KSCloudServicesManager::OnEnable() {
    Store().onChangedExternally = [this](int reason, const std::vector<std::string>& keys) {
        OnKeyValueStoreChanged(reason, keys);
    };
    Store().onDidSynchronise = [this](bool success) { OnKeyValueStoreDidSynchronise(success); };
}

void KSCloudServicesManager::OnDisable() {
    // The callbacks hold a raw this, so they are cleared here; otherwise the store could call into
    // a disabled or destroyed component.
    Store().onChangedExternally = nullptr;
    Store().onDidSynchronise = nullptr;
}

void KSCloudServicesManager::Update() {
    Store().Poll();
    // After the store's turn, not inside its callback; and only once the catalogue is built.
    if (reconcileDue_) ReconcileOwnedCharacters();
}

void KSCloudServicesManager::Create() { Store().Initialise(); }
void KSCloudServicesManager::ForceSynchronise() { Store().Synchronise(); }
void KSCloudServicesManager::OnKeyValueStoreInitialised(bool) {}
// Each refresh that reached the server: a server that lost the hash, or a player joined from another
// machine, gets this machine's characters again.
void KSCloudServicesManager::OnKeyValueStoreDidSynchronise(bool success) {
    if (success) reconcileDue_ = true;
}

void KSCloudServicesManager::ReconcileOwnedCharacters() {
    const KSDataManager* data = KSDataManager::Instance;
    if (!data || data->dicCharacterData().empty()) return;
    reconcileDue_ = false;
    hl::CloudKeyValueStore& store = Store();
    for (const auto& [name, character] : data->dicCharacterData())
        if (character.isPurchased && !store.GetBool(name)) store.SetBool(name, true);
}

void KSCloudServicesManager::OnKeyValueStoreChanged(int, const std::vector<std::string>& changedKeys) {
    if (changedKeys.empty()) return;
    // Replaces the previous list instead of adding to it, and keeps unknown names too, since the
    // check below only warns.
    arrKeyValueStoreChangedKeys = changedKeys;
    // Another machine may run a newer catalogue: its names are ignored here, with one warning each.
    if (const KSDataManager* data = KSDataManager::Instance) {
        // insert(key).second is true only when the name is new to the set, so an unknown key
        // arriving in three changes warns once.
        for (const std::string& key : changedKeys)
            if (!data->dicCharacterData().count(key) && warnedUnknownKeys_.insert(key).second)
                hl::LogWarning("The cloud store names {}, which is not a character of this game; it is ignored.", key);
    }
}

bool KSCloudServicesManager::GetBool(std::string_view key) { return Store().GetBool(key); }
std::int64_t KSCloudServicesManager::GetLong(std::string_view key) { return Store().GetLong(key); }
double KSCloudServicesManager::GetDouble(std::string_view key) { return Store().GetDouble(key); }
std::string KSCloudServicesManager::GetString(std::string_view key) { return Store().GetString(key); }
// The setters do not call Synchronise themselves; ForceSynchronise is the separate step for that.
void KSCloudServicesManager::SetBool(std::string_view key, bool value) { Store().SetBool(key, value); }
void KSCloudServicesManager::SetLong(std::string_view key, std::int64_t value) { Store().SetLong(key, value); }
void KSCloudServicesManager::SetDouble(std::string_view key, double value) { Store().SetDouble(key, value); }
void KSCloudServicesManager::SetString(std::string_view key, std::string_view value) {
    Store().SetString(key, value);
}

HL_REGISTER_COMPONENT(KSCloudServicesManager);

}  // namespace game
