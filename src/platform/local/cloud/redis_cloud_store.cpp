/*
 * Keeps a player's key-value data in a Redis hash and answers reads from a copy in memory. A
 * setter encodes the value with a kind letter, and Put places it in mirror_ and unsent_ before
 * sending it; the server's confirmation removes it from unsent_. Refresh asks for the whole hash,
 * and OnRefreshed swaps it in, lays the unconfirmed writes over it and tells the listeners. Poll
 * has to be called regularly, since it starts the timed refreshes and drives the connection.
 */
#include "platform/local/cloud/redis_cloud_store.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "platform/engine/log.h"

namespace hl {

namespace {

// Both the prefix and the kind letters are part of the stored format: changing one makes existing
// data read as absent.
constexpr std::string_view HashPrefix = "hoplark:player:";
constexpr char KindBool = 'b', KindLong = 'l', KindDouble = 'd', KindString = 's', KindJson = 'j';

std::string Encode(char kind, std::string_view body) {
    std::string out;
    out.reserve(body.size() + 2);
    out += kind;
    out += ':';
    out += body;
    return out;
}

}  // namespace

// The refresh is only requested here. Until its reply is handled loaded_ stays false, and Find
// returns null for every key.
RedisCloudStore::RedisCloudStore(redis::Endpoint endpoint, std::string_view playerId)
    : connection_(std::make_unique<redis::Connection>(std::move(endpoint), "Cloud store")),
      hashKey_(std::string(HashPrefix) + std::string(playerId)) {
    Refresh();
}

RedisCloudStore::~RedisCloudStore() = default;

// ---- reads ----

const std::string* RedisCloudStore::Find(std::string_view key, char kind) const {
    if (!loaded_) return nullptr;
    auto it = mirror_.find(std::string(key));
    // Two characters are the minimum because "s:" is a valid empty string. The pointer returned
    // below refers into mirror_ and must be used before the map changes.
    if (it == mirror_.end() || it->second.size() < 2 || it->second[0] != kind || it->second[1] != ':') return nullptr;
    return &it->second;
}

bool RedisCloudStore::GetBool(std::string_view key) {
    const std::string* v = Find(key, KindBool);
    return v && *v == "b:1";
}

std::int64_t RedisCloudStore::GetLong(std::string_view key) {
    const std::string* v = Find(key, KindLong);
    std::int64_t out = 0;
    if (!v) return 0;
    // Skips the two prefix characters, so "l:42" is read from "42". The whole rest must be digits
    // of one number that fits: "l:42x" or an overflow gives 0.
    const auto [end, ec] = std::from_chars(v->data() + 2, v->data() + v->size(), out);
    return ec == std::errc() && end == v->data() + v->size() ? out : 0;
}

double RedisCloudStore::GetDouble(std::string_view key) {
    const std::string* v = Find(key, KindDouble);
    if (!v) return 0.0;
    char* end = nullptr;
    const double out = std::strtod(v->c_str() + 2, &end);
    return end == v->c_str() + v->size() ? out : 0.0;
}

std::string RedisCloudStore::GetString(std::string_view key) {
    const std::string* v = Find(key, KindString);
    return v ? v->substr(2) : std::string();
}

nlohmann::json RedisCloudStore::GetList(std::string_view key) {
    const std::string* v = Find(key, KindJson);
    if (!v) return nullptr;
    nlohmann::json j = nlohmann::json::parse(v->substr(2), nullptr, false);
    // A discarded parse result is not an array either, so this one test covers both bad text and a
    // stored dictionary.
    return j.is_array() ? j : nullptr;
}

nlohmann::json RedisCloudStore::GetDictionary(std::string_view key) {
    const std::string* v = Find(key, KindJson);
    if (!v) return nullptr;
    nlohmann::json j = nlohmann::json::parse(v->substr(2), nullptr, false);
    return j.is_object() ? j : nullptr;
}

// ---- writes ----

void RedisCloudStore::SetBool(std::string_view key, bool value) { Put(key, value ? "b:1" : "b:0"); }
void RedisCloudStore::SetLong(std::string_view key, std::int64_t value) { Put(key, Encode(KindLong, std::to_string(value))); }
void RedisCloudStore::SetDouble(std::string_view key, double value) {
    // 17 significant digits are enough to read the same double back. The longest results, such as
    // -1.7976931348623157e+308, take 24 characters and fit in the buffer.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    Put(key, Encode(KindDouble, buf));
}
void RedisCloudStore::SetString(std::string_view key, std::string_view value) { Put(key, Encode(KindString, value)); }
void RedisCloudStore::SetList(std::string_view key, const nlohmann::json& list) {
    if (list.is_array()) Put(key, Encode(KindJson, list.dump()));
}
void RedisCloudStore::SetDictionary(std::string_view key, const nlohmann::json& dictionary) {
    if (dictionary.is_object()) Put(key, Encode(KindJson, dictionary.dump()));
}

void RedisCloudStore::Put(std::string_view key, std::string encoded) {
    const std::string k(key);
    mirror_[k] = encoded;
    unsent_[k] = encoded;
    Send(k, encoded);
}

void RedisCloudStore::Send(const std::string& key, const std::string& encoded) {
    // The callback holds copies of key and value because the reply comes back later, when the
    // caller's strings may be gone.
    connection_->Command({"HSET", hashKey_, key, encoded}, [this, key, encoded](const redis::Reply& r) {
        if (!r.ok()) return;  // kept in unsent_: sent again after the next refresh
        auto it = unsent_.find(key);
        // Only the latest value may be cleared. If "l:1" and then "l:2" are written to one key,
        // the reply to the first finds "l:2" here and leaves it; the reply to the second removes
        // it.
        if (it != unsent_.end() && it->second == encoded) unsent_.erase(it);
    });
}

// ---- refresh ----

void RedisCloudStore::Synchronise() { Refresh(); }

void RedisCloudStore::Refresh() {
    // One refresh at a time: the flag stays set until OnRefreshed runs. The next one is timed from
    // this request, not from its reply.
    if (refreshing_) return;
    refreshing_ = true;
    nextRefresh_ = std::chrono::steady_clock::now() + RefreshInterval;
    connection_->Command({"HGETALL", hashKey_}, [this](const redis::Reply& r) { OnRefreshed(r); });
}

void RedisCloudStore::OnRefreshed(const redis::Reply& reply) {
    refreshing_ = false;
    // HGETALL answers with fields and values in turn, so a valid reply has an even number of
    // elements. On anything else the mirror stays as it was.
    if (reply.type != redis::Reply::Type::Array || reply.elements.size() % 2 != 0) {
        if (onDidSynchronise) onDidSynchronise(false);
        return;
    }
    std::unordered_map<std::string, std::string> server;
    server.reserve(reply.elements.size() / 2);
    for (std::size_t i = 0; i + 1 < reply.elements.size(); i += 2)
        server[reply.elements[i].str] = reply.elements[i + 1].str;
    std::vector<std::string> changed;
    // The comparison needs the old mirror, so it comes before the swap, and the first load reports
    // no changes. With a=1, b=2 in the mirror, b unsent, and a=5, c=3 on the server, changed holds
    // a and c; b is skipped.
    if (loaded_) {
        for (const auto& [key, value] : server) {
            if (unsent_.count(key)) continue;  // ours, on its way
            auto it = mirror_.find(key);
            if (it == mirror_.end() || it->second != value) changed.push_back(key);
        }
        for (const auto& [key, value] : mirror_)
            if (!server.count(key) && !unsent_.count(key)) changed.push_back(key);
    }
    mirror_ = std::move(server);
    // Writes the server has not confirmed stay in the mirror and go out again.
    for (const auto& [key, value] : unsent_) {
        // Send's callback erases from unsent_, so it must not run before Command returns while
        // this loop walks the map.
        mirror_[key] = value;
        Send(key, value);
    }
    // Set before the listeners run, so that they can already read the new values.
    loaded_ = true;
    if (onDidSynchronise) onDidSynchronise(true);
    if (!changed.empty() && onChangedExternally) onChangedExternally(ChangedByServer, changed);
}

void RedisCloudStore::Poll() {
    // A connection that came back is in step again at once, not at the next refresh.
    const bool reconnected = connection_->connectCount() != seenConnects_;
    seenConnects_ = connection_->connectCount();
    if (!refreshing_ && (reconnected || std::chrono::steady_clock::now() >= nextRefresh_)) Refresh();
    connection_->Poll();
}

void RedisCloudStore::Flush(int maxMilliseconds) {
    // With nothing unconfirmed and an idle connection there is nothing to wait for. The count in
    // the warning is of keys, so three writes to one key count once.
    if (unsent_.empty() && connection_->idle()) return;
    connection_->Drain(std::chrono::milliseconds(maxMilliseconds));
    if (!unsent_.empty())
        LogWarning("Cloud store: {} change(s) could not reach the server before quitting; the local save keeps them.",
                   unsent_.size());
}

}  // namespace hl
