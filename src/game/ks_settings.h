#pragma once
// Build settings of the game (store and web addresses, tamper keys), read from "Settings/Game".
// The tamper keys decide which stored rows hold the coin balance, so the game cannot start without
// them: a missing file, text that is not JSON, or a missing or mistyped tamper key leaves `problem`
// set and the launch ends there. The keys' values are never logged or traced. A build for players
// ships its own keys; the ones in the repository are for development.
#include <cstdint>
#include <string>

namespace game {

struct KSTamperKeys {
    int intKey = 0;
    int floatKey = 0;
    std::int64_t longKey = 0;
    std::string stringKey;  // 11 characters
    std::string prefsKey;
};

struct KSGameSettings {
    std::int64_t storeId = 0;
    std::string bundleId;
    std::string siteUrl;
    std::string dynamicLinkUrl;
    std::string socialAppUrl;
    std::string socialSiteUrl;
    std::string storeUrl;       // this game's page in the app store
    std::string makerSiteUrl;   // the maker's web site
    std::string makerStoreUrl;  // the maker's developer page in the app store
    KSTamperKeys tamper;
    bool loaded = false;  // false: `problem` says why the game cannot start with these
    std::string problem;  // one sentence naming the file and the entry; empty when loaded

    // Loaded once from the resources; a bad file gives one error line and `problem`.
    static const KSGameSettings& Get();
    // Parses settings text. A missing or mistyped address keeps its default with a warning; a
    // missing or mistyped tamper key sets `problem`.
    static KSGameSettings Parse(const std::string& text);
    // Forgets the loaded settings, so the next Get reads the file again (tests, another resource root).
    static void Reload();
};

}  // namespace game
