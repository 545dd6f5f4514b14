#pragma once
// Build settings of the game (store and web addresses, tamper keys), read from "Settings/Game".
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
    KSTamperKeys tamper;
    bool loaded = false;  // false: the file was missing or unreadable and these are the defaults

    // Loaded once from the resources; a bad file gives one error line and the defaults.
    static const KSGameSettings& Get();
    // Parses settings text; missing or mistyped entries keep their defaults, each with a warning.
    static KSGameSettings Parse(const std::string& text);
    // Forgets the loaded settings, so the next Get reads the file again (tests, another resource root).
    static void Reload();
};

}  // namespace game
