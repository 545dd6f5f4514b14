#pragma once
// Choosing the shared cloud store: the player's id and the config file in the config folder
// (--config-dir, else $XDG_CONFIG_HOME/hoplark, else ~/.config/hoplark), and opening the Redis store for a URL.
//
//   player-id   32 hex digits: a random 128-bit secret naming the player's hash (mode 0600)
//   cloud.json  {"url": "redis://host:port", "password": "...", "allowedHosts": ["host"]} (mode 0600;
//               a password in a file others can read is not used)
// A second machine joins by being given the id, or a short link code the first machine published
// on the server (valid for a day). The id never appears in logs, traces or the window title.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/redis/redis_connection.h"
#include "platform/native_services.h"

namespace hl::cloud {

// The config folder in use (--config-dir, else the XDG default): player-id, cloud.json, leaderboard.json.
std::filesystem::path ConfigDirectory();

struct CloudConfig {
    std::string url;
    std::string password;
    std::vector<std::string> allowedHosts;
};
inline constexpr std::string_view CloudConfigFile = "cloud.json";
// `fileName` in `dir` (the shared leaderboard keeps its own file of the same form). Missing file:
// defaults and true. A damaged file or one others can read: false with a reason (what could be used
// is still filled in).
bool LoadConfig(const std::filesystem::path& dir, CloudConfig& out, std::string& error,
                std::string_view fileName = CloudConfigFile);

bool IsPlayerId(std::string_view text);
// The stored id, or a new random one written with mode 0600; empty with a reason when it cannot be kept.
std::string LoadOrCreatePlayerId(const std::filesystem::path& dir, std::string& error);
bool StorePlayerId(const std::filesystem::path& dir, std::string_view id, std::string& error);

// "ABCDE-FGHJK": ten Crockford base-32 digits derived from the id (the id cannot be read back from it).
std::string LinkCode(std::string_view playerId);
std::string NormaliseLinkCode(std::string_view text);  // upper case, no dash; empty when malformed

struct SharedStoreRequest {
    std::string url;          // --cloud (else the config file's url); empty: the embedded store
    std::string joinPlayer;   // --cloud-player: an id or a link code
    bool printLinkCode = false;  // --cloud-link-code
};
// Opens the Redis store for the request, after joining and publishing as asked (these happen before
// the first frame and wait at most a few seconds). nullptr with `error` set when the request cannot
// be met; nullptr with no error when no shared store was asked for.
std::unique_ptr<CloudKeyValueStore> OpenSharedStore(const SharedStoreRequest& request, std::string& error,
                                                    std::string& linkCodeOut);

}  // namespace hl::cloud
