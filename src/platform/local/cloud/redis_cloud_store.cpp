/*
 * Mirrors one Redis hash in memory and keeps a second map of the writes that the server has not
 * confirmed. Setters encode a value and hand it to Put, which changes both maps, rewrites the
 * unsent file and then sends the write; a matching confirmation takes the entry out of unsent_
 * again. Refresh fetches the whole hash, and OnRefreshed rebuilds the mirror from it, lays the
 * unsent writes over it and sends them once more. Getters read the mirror alone and start no
 * request. The owner has to keep calling Poll, which starts the timed refreshes and saves the file
 * after confirmations.
 */
#include "platform/local/cloud/redis_cloud_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"

namespace hl {

namespace {

// NoteRefusal cuts this prefix off hashKey_ to get the id back, so hashKey_ has to begin with it.
constexpr std::string_view HashPrefix = "hoplark:player:";
// These letters are stored on the server and in the unsent file: changing one makes the values
// already written read as absent. IsEncoded repeats the same five letters and has to change with
// them.
constexpr char KindBool = 'b', KindLong = 'l', KindDouble = 'd', KindString = 's', KindJson = 'j';

std::string Encode(char kind, std::string_view body) {
    std::string out;
    out.reserve(body.size() + 2);
    out += kind;
    out += ':';
    out += body;
    return out;
}

// The size is tested first so that both indexes are valid. "s:" passes as an empty string, while
// "x:1" and "b" do not.
bool IsEncoded(std::string_view v) {
    return v.size() >= 2 && v[1] == ':' && std::string_view("bldsj").find(v[0]) != std::string_view::npos;
}

// The whole text, synced, under a temporary name, then renamed over the file and the folder synced:
// after a crash the file holds the old list or the new one. False with errno's reason.
bool WriteDurably(const std::filesystem::path& file, const std::string& text, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path tmp = file.string() + ".new";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    // A write that returns 0 sets no errno; starting from 0 lets that case be reported as EIO
    // instead of some older error.
    errno = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // The sync has to succeed before the rename, or the new name could point at text that never
    // reached the disk.
    const bool written = done == text.size() && ::fsync(fd) == 0;
    if (!written) why = std::strerror(errno ? errno : EIO);
    ::close(fd);
    if (written && ::rename(tmp.c_str(), file.c_str()) == 0) {
        const int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }
    // Read before the remove below, which may change errno. If the write itself failed, its reason
    // is already in `why`.
    if (written) why = std::strerror(errno);
    std::filesystem::remove(tmp, ec);
    return false;
}

}  // namespace

RedisCloudStore::RedisCloudStore(redis::Endpoint endpoint, std::string_view playerId, std::filesystem::path dataFolder)
    : connection_(std::make_unique<redis::Connection>(std::move(endpoint), "Cloud store")),
      hashKey_(std::string(HashPrefix) + std::string(playerId)),
      unsentFile_(dataFolder.empty() ? std::filesystem::path() : dataFolder / UnsentFile) {
    // The kept writes are loaded before the first refresh is asked for, so that its reply is
    // merged with them. They are not copied into the mirror here; OnRefreshed does that.
    LoadUnsent();
    Refresh();
}

RedisCloudStore::~RedisCloudStore() {
    // Put has saved every new write already, so only confirmed entries that are still in the file
    // are left to take out.
    if (unsentDirty_) SaveUnsent();
}

// ---- unsent writes, kept in the data folder ----

// {"writes": {"Pattern09": "b:1", ...}}
void RedisCloudStore::LoadUnsent() {
    std::error_code ec;
    if (unsentFile_.empty() || !std::filesystem::exists(unsentFile_, ec)) return;
    std::ifstream in(unsentFile_, std::ios::binary);
    if (!in) {
        LogWarning("Cloud store: {} cannot be read; the changes in it wait until it can.", unsentFile_.string());
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Parsing without exceptions turns broken text into a value that is not an object, so `writes`
    // stays null and the file is treated as damaged. `writes` points into j and is valid only as
    // long as j is.
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    const nlohmann::json* writes = nullptr;
    if (j.is_object())
        if (auto it = j.find("writes"); it != j.end() && it->is_object()) writes = &*it;
    std::size_t unreadable = 0;
    if (writes) {
        for (const auto& [key, value] : writes->items()) {
            if (!key.empty() && value.is_string() && IsEncoded(value.get_ref<const std::string&>()))
                unsent_[key] = value.get<std::string>();
            else
                ++unreadable;
        }
    }
    if (writes && unreadable == 0) return;
    // Kept aside rather than written over, so a hand can still look at it.
    const std::filesystem::path aside = unsentFile_.string() + ".damaged";
    std::filesystem::rename(unsentFile_, aside, ec);
    LogWarning("Cloud store: {} is damaged ({}); {} unsent change(s) are taken from it and it is moved to {}.",
               unsentFile_.string(), writes ? std::to_string(unreadable) + " entries cannot be read" : "not a list of changes",
               unsent_.size(), aside.filename().string());
    // The move took the readable entries away with the damaged file, so they are written again
    // under the usual name.
    if (!unsent_.empty()) SaveUnsent();
}

// Rewrites the whole file from unsent_, or removes it when nothing is unsent; removing a file that
// is not there is no error. The dirty flag is cleared even if the write fails, so the next attempt
// comes with the next Put or confirmation. A run of failures logs one line, and a success arms the
// warning again.
void RedisCloudStore::SaveUnsent() {
    unsentDirty_ = false;
    if (unsentFile_.empty()) return;
    std::string why;
    bool ok = true;
    if (unsent_.empty()) {
        std::error_code ec;
        std::filesystem::remove(unsentFile_, ec);
        if (ec) {
            ok = false;
            why = ec.message();
        }
    } else {
        nlohmann::json writes = nlohmann::json::object();
        for (const auto& [key, value] : unsent_) writes[key] = value;
        ok = WriteDurably(unsentFile_, nlohmann::json{{"writes", std::move(writes)}}.dump() + "\n", why);
    }
    if (!ok && !unsentFileFailed_)
        LogWarning("Cloud store: {} cannot be written ({}); unsent changes are kept only while the game runs.",
                   unsentFile_.string(), why);
    unsentFileFailed_ = !ok;
}

// ---- refusals ----

void RedisCloudStore::NoteRefusal(const redis::Reply& reply, bool reading) {
    // The server's errors begin with an upper-case code; an outage comes back as the connection's own
    // reason, which the connection has logged already.
    const std::string code = reply.str.substr(0, reply.str.find(' '));
    // "OOM command not allowed" gives the code "OOM" and goes on; a reason such as "connection
    // lost" gives "connection", which is not upper case, and is dropped.
    if (reply.type != redis::Reply::Type::Error || code.empty() ||
        !std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return;
    // Both sets are searched, but the code is added only to the set of its own direction. A code
    // refused for reads and writes is therefore logged once, and stays quiet until both directions
    // have been accepted again.
    const bool logged = refusedReads_.count(code) || refusedWrites_.count(code);
    (reading ? refusedReads_ : refusedWrites_).insert(code);
    if (logged) return;
    if (code == "WRONGTYPE") {
        LogWarning("Cloud store: the cloud store's hash on the server is not a hash; owned characters are neither "
                   "read from nor kept on the server until that key is removed there.");
        return;
    }
    // The id names the hash: it never reaches the log, even inside the server's message.
    std::string text = reply.str;
    const std::string id = hashKey_.substr(HashPrefix.size());
    for (std::size_t at; !id.empty() && (at = text.find(id)) != std::string::npos;) text.replace(at, id.size(), "<player>");
    // Cut only after the id is replaced: an id split by the cut would no longer match, and its
    // first part would be logged.
    if (text.size() > 200) text.resize(200);
    LogWarning("Cloud store: the server refuses to {} the cloud store's hash ({}); the local save keeps the characters.",
               reading ? "read" : "write", text);
}

// ---- reads ----

const std::string* RedisCloudStore::Find(std::string_view key, char kind) const {
    if (!loaded_) return nullptr;
    auto it = mirror_.find(std::string(key));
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
    const auto [end, ec] = std::from_chars(v->data() + 2, v->data() + v->size(), out);
    // The whole text after the kind must be a number within range: "l:42" gives 42, while "l:42x"
    // and a value too large for 64 bits give 0, the same answer as an absent key.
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
    // Text that does not parse and JSON of another shape both end as null. Lists and dictionaries
    // share the kind 'j', so this test is what tells them apart.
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
    char buf[40];
    // Seventeen significant digits are enough for a double to come back from text as exactly the
    // same value.
    std::snprintf(buf, sizeof buf, "%.17g", value);
    Put(key, Encode(KindDouble, buf));
}
void RedisCloudStore::SetString(std::string_view key, std::string_view value) { Put(key, Encode(KindString, value)); }
void RedisCloudStore::SetList(std::string_view key, const nlohmann::json& list) {
    // Anything but an array is ignored, and the key keeps its earlier value.
    if (list.is_array()) Put(key, Encode(KindJson, list.dump()));
}
void RedisCloudStore::SetDictionary(std::string_view key, const nlohmann::json& dictionary) {
    if (dictionary.is_object()) Put(key, Encode(KindJson, dictionary.dump()));
}

// Both maps hold one value per key, so a second write replaces an unconfirmed first one and only
// the latest is kept for sending again.
void RedisCloudStore::Put(std::string_view key, std::string encoded) {
    const std::string k(key);
    mirror_[k] = encoded;
    unsent_[k] = encoded;
    SaveUnsent();  // on disk before the server is asked, so a quit in between loses nothing
    Send(k, encoded);
}

void RedisCloudStore::Send(const std::string& key, const std::string& encoded) {
    connection_->Command({"HSET", hashKey_, key, encoded}, [this, key, encoded](const redis::Reply& r) {
        if (!r.ok()) {  // kept in unsent_: sent again after the next refresh
            NoteRefusal(r, false);
            return;
        }
        refusedWrites_.clear();
        auto it = unsent_.find(key);
        // The reply may belong to an older value. If "l:1" and then "l:2" are set before any
        // reply, the answer to "l:1" finds "l:2" here and leaves it; the answer to "l:2" takes it
        // out.
        if (it != unsent_.end() && it->second == encoded) {
            unsent_.erase(it);
            unsentDirty_ = true;  // taken out of the file at the end of this turn
        }
    });
}

// ---- refresh ----

void RedisCloudStore::Synchronise() { Refresh(); }

void RedisCloudStore::Refresh() {
    // One request at a time: a Synchronise during a refresh is served by the reply already
    // awaited. The flag is cleared only in OnRefreshed, so later refreshes depend on that reply or
    // an error being delivered.
    if (refreshing_) return;
    refreshing_ = true;
    nextRefresh_ = std::chrono::steady_clock::now() + RefreshInterval;
    connection_->Command({"HGETALL", hashKey_}, [this](const redis::Reply& r) { OnRefreshed(r); });
}

void RedisCloudStore::OnRefreshed(const redis::Reply& reply) {
    refreshing_ = false;
    // HGETALL answers with keys and values in turn, so an odd count cannot be paired. On this path
    // the mirror stays as it was and reads go on from it.
    if (reply.type != redis::Reply::Type::Array || reply.elements.size() % 2 != 0) {
        NoteRefusal(reply, true);
        if (onDidSynchronise) onDidSynchronise(false);
        return;
    }
    refusedReads_.clear();
    std::unordered_map<std::string, std::string> server;
    server.reserve(reply.elements.size() / 2);
    for (std::size_t i = 0; i + 1 < reply.elements.size(); i += 2)
        server[reply.elements[i].str] = reply.elements[i + 1].str;
    std::vector<std::string> changed;
    // The comparison needs the old mirror, so it runs before the mirror is replaced. The first
    // load reports no changes, because there is nothing earlier to compare with.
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
    // Writes the server has not confirmed stay in the mirror and go out again, except those the server
    // already holds and a false kept from before that would lower a true.
    for (auto it = unsent_.begin(); it != unsent_.end();) {
        const auto& [key, value] = *it;
        auto there = mirror_.find(key);
        const bool held = there != mirror_.end() && there->second == value;
        // With "b:0" unsent and "b:1" on the server, the kept false is dropped and the mirror
        // stays true; the key counts as changed because the game has been reading false. With
        // "b:1" unsent and "b:0" there, the true is laid over the mirror and sent.
        if (held || (value == "b:0" && there != mirror_.end() && there->second == "b:1")) {
            if (!held && loaded_) changed.push_back(key);
            it = unsent_.erase(it);
            unsentDirty_ = true;
            continue;
        }
        mirror_[key] = value;
        // The loop still holds `it`, and references into its entry, so the reply handler, which
        // may erase that entry, must not run inside this call.
        Send(key, value);
        ++it;
    }
    // The mirror is complete and marked as loaded before the handlers are called, so they can read
    // the new values.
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
    // One rewrite covers all the confirmations gathered since the last save.
    if (unsentDirty_) SaveUnsent();
}

void RedisCloudStore::Flush(int maxMilliseconds) {
    if (unsent_.empty() && connection_->idle()) return;
    connection_->Drain(std::chrono::milliseconds(maxMilliseconds));
    // Saved before the checks below, because the outcome of this save decides which of the two
    // warnings is true.
    if (unsentDirty_) SaveUnsent();
    if (unsent_.empty()) return;
    if (unsentFile_.empty() || unsentFileFailed_)
        LogWarning("Cloud store: {} change(s) could not reach the server before quitting; the local save keeps them.",
                   unsent_.size());
    else
        LogWarning("Cloud store: {} change(s) could not reach the server before quitting; they are kept in {} and "
                   "sent when it answers again.",
                   unsent_.size(), unsentFile_.filename().string());
}

}  // namespace hl
