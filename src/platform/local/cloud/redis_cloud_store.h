#pragma once
// The cloud key-value store shared by a player's machines: one Redis hash per player id.
//
// Reads answer at once from a local mirror of the hash, loaded when the store starts and refreshed
// every RefreshInterval; until the first load every key reads as absent (false, 0, empty), the
// "not yet in step" answer. Writes update the mirror and are sent in the background; a write the server
// has not confirmed is kept in UnsentFile in the data folder (rewritten before the call returns) and sent
// again after the next successful refresh, so an outage loses nothing, not even across a quit. A kept
// false never lowers a true another machine wrote. A refresh that finds keys another machine wrote
// raises onChangedExternally. The server refusing the hash (of another type, out of memory ...) logs
// one line per kind of refusal until it is accepted again.
// Values are stored with their kind ("b:1", "l:42", "d:0.5", "s:text", "j:[...]"); a value of another
// kind reads as absent. The player id names the hash and is never logged.
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/local/redis/redis_connection.h"
#include "platform/native_services.h"

namespace hl {

class RedisCloudStore : public CloudKeyValueStore {
public:
    static constexpr std::chrono::seconds RefreshInterval{3};
    static constexpr int ChangedByServer = 0;  // the reason passed with onChangedExternally
    static constexpr std::string_view UnsentFile = "cloud-unsent.json";

    // Without a data folder the unsent writes are kept in memory only (tools, tests).
    RedisCloudStore(redis::Endpoint endpoint, std::string_view playerId, std::filesystem::path dataFolder = {});
    ~RedisCloudStore() override;

    bool GetBool(std::string_view key) override;
    std::int64_t GetLong(std::string_view key) override;
    double GetDouble(std::string_view key) override;
    std::string GetString(std::string_view key) override;
    nlohmann::json GetList(std::string_view key) override;
    nlohmann::json GetDictionary(std::string_view key) override;

    void SetBool(std::string_view key, bool value) override;
    void SetLong(std::string_view key, std::int64_t value) override;
    void SetDouble(std::string_view key, double value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void SetList(std::string_view key, const nlohmann::json& list) override;
    void SetDictionary(std::string_view key, const nlohmann::json& dictionary) override;

    void Synchronise() override;  // refresh now
    void Poll() override;
    void Flush(int maxMilliseconds) override;

    bool loaded() const { return loaded_; }
    std::size_t unsentCount() const { return unsent_.size(); }
    redis::Connection& connection() { return *connection_; }

private:
    const std::string* Find(std::string_view key, char kind) const;
    void Put(std::string_view key, std::string encoded);
    void Send(const std::string& key, const std::string& encoded);
    void Refresh();
    void OnRefreshed(const redis::Reply& reply);
    void LoadUnsent();
    void SaveUnsent();
    // A refusal by the server (not an outage, which the connection logs): one line per kind.
    void NoteRefusal(const redis::Reply& reply, bool reading);

    std::unique_ptr<redis::Connection> connection_;
    std::string hashKey_;
    std::filesystem::path unsentFile_;
    std::unordered_map<std::string, std::string> mirror_;
    std::unordered_map<std::string, std::string> unsent_;
    bool unsentDirty_ = false;  // confirmations not yet taken out of the file
    bool unsentFileFailed_ = false;
    std::set<std::string> refusedReads_, refusedWrites_;  // error codes logged, until accepted again
    bool loaded_ = false;
    bool refreshing_ = false;
    int seenConnects_ = 0;
    std::chrono::steady_clock::time_point nextRefresh_{};
};

}  // namespace hl
