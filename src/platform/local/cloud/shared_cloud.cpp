/*
 * Opens the cloud store for this machine's player. OpenSharedStore reads the config, settles the
 * server address and checks its host before any connection is made, then optionally joins another
 * player, loads or makes the player id, and builds the RedisCloudStore on it. A link code is a
 * short text computed from the id; one machine publishes code and id on the server for a limited
 * time, and another looks the code up and stores the id it gets. The id file in the config folder
 * decides who this machine plays as, so joining means replacing that file.
 */
#include "platform/local/cloud/shared_cloud.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/local/cloud/redis_cloud_store.h"
#include "platform/local/storage/siphash.h"
#include "platform/user_folders.h"

namespace hl::cloud {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view PlayerIdFile = "player-id";
constexpr std::string_view LinkPrefix = "hoplark:link:";
// 86400 / 3600 = 24 hours, passed to Redis as the EX time of the link key.
constexpr int LinkLifetimeSeconds = 86400;
// 32 symbols, one for each 5-bit value. I, L, O and U are left out; NormaliseLinkCode reads the
// first three as the digits they resemble.
constexpr char Crockford[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// Applies to each wait on its own: a start that joins by code and also prints a code can wait this
// long twice.
constexpr std::chrono::milliseconds StartupWait{3000};

// 077 covers the group and other bits: mode 0640 leaves 040 and counts as readable, mode 0600
// leaves 0.
bool ReadableByOthers(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0;
}

bool WritePrivate(const fs::path& file, std::string_view text, std::string& error) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const fs::path tmp = file.string() + ".new";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << text;
        // Closed before the test, because buffered text may fail only when it is flushed.
        f.close();
        if (!f) {
            error = "cannot write " + file.string();
            return false;
        }
    }
    fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    // The rename puts the finished file in place in one step, so the old content is not lost to a
    // write that fails halfway.
    fs::rename(tmp, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

fs::path ConfigDirectory() { return UserFolderPath(UserFolder::Config); }

// A missing file is no error and leaves `out` as it was. After a false, `out` may already hold the
// address and the hosts, since the password is checked last; the caller logs the problem and goes
// on with what was filled in.
bool LoadConfig(const fs::path& dir, CloudConfig& out, std::string& error, std::string_view fileName) {
    const fs::path file = dir / fileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object()) {
        error = file.string() + " is not a JSON object; the settings in it are not used";
        return false;
    }
    if (auto it = j.find("url"); it != j.end() && it->is_string()) out.url = it->get<std::string>();
    if (auto it = j.find("allowedHosts"); it != j.end() && it->is_array())
        for (const auto& h : *it)
            if (h.is_string()) out.allowedHosts.push_back(h.get<std::string>());
    if (auto it = j.find("password"); it != j.end() && it->is_string()) {
        // Checked only when a password is present, so a config without one may have any mode.
        if (ReadableByOthers(file)) {
            error = file.string() + " can be read by other users, so its password is not used (chmod 600 it)";
            return false;
        }
        out.password = it->get<std::string>();
    }
    return true;
}

// The same strict form is asked of typed ids, of the id file and of the server's answer to a link
// code. The casts are needed because the character tests are undefined for negative values.
bool IsPlayerId(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
    return true;
}

bool StorePlayerId(const fs::path& dir, std::string_view id, std::string& error) {
    if (!IsPlayerId(id)) {
        error = "a player id is 32 lower-case hex digits";
        return false;
    }
    return WritePrivate(dir / PlayerIdFile, std::string(id) + "\n", error);
}

std::string LoadOrCreatePlayerId(const fs::path& dir, std::string& error) {
    const fs::path file = dir / PlayerIdFile;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        std::ifstream in(file);
        std::string id;
        std::getline(in, id);
        if (IsPlayerId(id)) return id;
        // A damaged id file is reported and not replaced, as a new id would silently start another
        // player and leave the old one's data behind.
        error = file.string() + " holds no player id; move it away to start a new player, or join one again";
        return {};
    }
    std::random_device device;  // the system's random source
    static constexpr char Hex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        // Four words of eight hex digits make the 32 digits that IsPlayerId wants. The lowest four
        // bits come first, so a word ending in 1f adds "f1".
        std::uint32_t word = device();
        for (int n = 0; n < 8; ++n, word >>= 4) id += Hex[word & 15];
    }
    if (!StorePlayerId(dir, id, error)) return {};
    LogInfo("A new cloud player was made; its id is kept in {}.", file.string());
    return id;
}

// The same id gives the same code each time, so publishing again renews the existing link. Ten
// symbols of 5 bits use the low 50 bits of the hash; low bits of 17, for example, give 'H'.
std::string LinkCode(std::string_view playerId) {
    const storage::SipKey key{0x486f704c61726b21ull, 0x4c696e6b436f6465ull};
    std::uint64_t h = storage::SipHash24(key, playerId);
    std::string code;
    for (int i = 0; i < 10; ++i, h >>= 5) {
        if (i == 5) code += '-';
        code += Crockford[h & 31];
    }
    return code;
}

// "abcde-fghjk" becomes "ABCDEFGHJK", and a typed "o" or "l" becomes 0 or 1. Any other foreign
// character, or a length other than ten, gives an empty string.
std::string NormaliseLinkCode(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '-' || c == ' ') continue;
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (c == 'O') c = '0';
        if (c == 'I' || c == 'L') c = '1';
        // strchr also finds the closing zero of the alphabet, so a zero character has to be
        // refused separately.
        if (!std::strchr(Crockford, c) || c == 0) return {};
        out += c;
    }
    return out.size() == 10 ? out : std::string();
}

// A null result without an error text means that no cloud server is set and nothing was asked that
// needs one.
std::unique_ptr<CloudKeyValueStore> OpenSharedStore(const SharedStoreRequest& request, std::string& error,
                                                    std::string& linkCodeOut) {
    const fs::path dir = ConfigDirectory();
    CloudConfig config;
    std::string configProblem;
    if (!LoadConfig(dir, config, configProblem)) LogWarning("{}.", configProblem);
    const std::string url = !request.url.empty() ? request.url : config.url;
    if (url.empty()) {
        if (!request.joinPlayer.empty() || request.printLinkCode)
            error = "joining a player or showing its link code needs a cloud server (--cloud redis://host:port)";
        return nullptr;
    }
    redis::Endpoint endpoint;
    if (!redis::ParseUrl(url, endpoint, error)) return nullptr;
    // The password and the allowed hosts come from the config file, even when the address came
    // from the request.
    endpoint.password = config.password;
    endpoint.allowedHosts = config.allowedHosts;
    if (!redis::IsLoopbackHost(endpoint.host) &&
        std::find(endpoint.allowedHosts.begin(), endpoint.allowedHosts.end(), endpoint.host) == endpoint.allowedHosts.end()) {
        error = endpoint.host + " is not a loopback address; add it to \"allowedHosts\" in " + (dir / CloudConfigFile).string() +
                " to use it";
        return nullptr;
    }

    if (!request.joinPlayer.empty()) {
        std::string id;
        if (IsPlayerId(request.joinPlayer)) {
            id = request.joinPlayer;
        } else if (const std::string code = NormaliseLinkCode(request.joinPlayer); !code.empty()) {
            // `id` is declared before the connection and outlives it, so the handler's reference
            // stays valid. Only a well-formed id in the reply fills it.
            redis::Connection lookup(endpoint, "Cloud store");
            lookup.Command({"GET", std::string(LinkPrefix) + code}, [&id](const redis::Reply& r) {
                if (r.type == redis::Reply::Type::String && IsPlayerId(r.str)) id = r.str;
            });
            lookup.Drain(StartupWait);
            if (id.empty()) {
                error = "the link code " + request.joinPlayer + " is unknown or has expired on the cloud server";
                return nullptr;
            }
        } else {
            error = "--cloud-player wants a player id (32 hex digits) or a link code like ABCDE-FGHJK";
            return nullptr;
        }
        // Stored first, so that the load below reads the joined id back instead of the earlier one
        // or a new one.
        if (!StorePlayerId(dir, id, error)) return nullptr;
        LogInfo("This machine now plays as the joined cloud player.");
    }
    const std::string id = LoadOrCreatePlayerId(dir, error);
    if (id.empty()) return nullptr;
    // Writes the server has not confirmed wait in the data folder, across quits.
    auto store = std::make_unique<RedisCloudStore>(endpoint, id, fs::path(Application::persistentDataPath()));
    if (request.printLinkCode) {
        const std::string code = LinkCode(id);
        // Shared with the handler, which stays with the store's connection and may run after this
        // block has ended, when a reference to a local would be dead.
        auto published = std::make_shared<bool>(false);
        // The key uses the code without its dash, the form in which a joining machine looks it up.
        store->connection().Command({"SET", std::string(LinkPrefix) + NormaliseLinkCode(code), id, "EX",
                                     std::to_string(LinkLifetimeSeconds)},
                                    [published](const redis::Reply& r) { *published = r.ok(); });
        store->connection().Drain(StartupWait);
        if (!*published) {
            error = "the cloud server did not take the link code; try again when it answers";
            return nullptr;
        }
        linkCodeOut = code;
    }
    return store;
}

}  // namespace hl::cloud
