#pragma once
// Phone services the game reaches through the native layer. For now: the cloud key-value store,
// a small store the platform keeps in step across the player's devices (on the desktop: an embedded
// store in the data folder, or a player's hash on a shared Redis server, platform/local/cloud/).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace hl {

class CloudKeyValueStore {
public:
    virtual ~CloudKeyValueStore() = default;

    // A store that is unavailable or not yet in step answers false, 0 or empty for every key.
    virtual bool GetBool(std::string_view key) = 0;
    virtual std::int64_t GetLong(std::string_view key) = 0;
    virtual double GetDouble(std::string_view key) = 0;
    virtual std::string GetString(std::string_view key) = 0;
    // Lists and dictionaries are JSON arrays and objects; null when absent.
    virtual nlohmann::json GetList(std::string_view key) = 0;
    virtual nlohmann::json GetDictionary(std::string_view key) = 0;

    virtual void SetBool(std::string_view key, bool value) = 0;
    virtual void SetLong(std::string_view key, std::int64_t value) = 0;
    virtual void SetDouble(std::string_view key, double value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void SetList(std::string_view key, const nlohmann::json& list) = 0;
    virtual void SetDictionary(std::string_view key, const nlohmann::json& dictionary) = 0;

    virtual void Initialise() {}
    virtual void Synchronise() {}
    // The frame loop's turn for stores that talk to a server (never blocks); completions and the
    // events below are delivered from here.
    virtual void Poll() {}
    // Sends what is still unsent, waiting at most this long (at quit).
    virtual void Flush(int /*maxMilliseconds*/) {}

    // Events, delivered on the main thread: changed from elsewhere (reason, keys), synchronised.
    std::function<void(int reason, const std::vector<std::string>& changedKeys)> onChangedExternally;
    std::function<void(bool success)> onDidSynchronise;

    // The store in use: the one set, else the local store in the data directory.
    static CloudKeyValueStore& Current();
    // nullptr goes back to the local store. The caller keeps the store alive while it is set.
    static void SetCurrent(CloudKeyValueStore* store);
};

}  // namespace hl
