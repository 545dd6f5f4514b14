#pragma once
// A thin wrapper over the cloud key-value store; the game keeps each unlocked character there.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/native_services.h"

namespace game {

class KSCloudServicesManager : public hl::SingletonComponent<KSCloudServicesManager> {
public:
    // Keys named by the last external change that named at least one key.
    std::vector<std::string> arrKeyValueStoreChangedKeys;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;  // the store's network turn: its replies and events arrive here

    void Create();
    void ForceSynchronise();
    bool HasChangedKeys() const { return !arrKeyValueStoreChangedKeys.empty(); }
    void OnKeyValueStoreInitialised(bool success);
    void OnKeyValueStoreDidSynchronise(bool success);
    void OnKeyValueStoreChanged(int reason, const std::vector<std::string>& changedKeys);

    bool GetBool(std::string_view key);
    std::int64_t GetLong(std::string_view key);
    double GetDouble(std::string_view key);
    std::string GetString(std::string_view key);
    void SetBool(std::string_view key, bool value);
    void SetLong(std::string_view key, std::int64_t value);
    void SetDouble(std::string_view key, double value);
    void SetString(std::string_view key, std::string_view value);

private:
    // Every character owned here whose key is not true in the store is written up: the cloud holds
    // the union of what the player's machines own (the other half is the data's restore).
    void ReconcileOwnedCharacters();

    std::set<std::string> warnedUnknownKeys_;
    bool reconcileDue_ = false;  // in step with the server since the last reconcile
};

}  // namespace game
