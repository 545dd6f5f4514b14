#include "platform/user_folders.h"

#include <glib.h>

#include <array>
#include <cstdlib>

namespace hl {

namespace fs = std::filesystem;

namespace {

struct FolderRule {
    const char* variable;      // the XDG variable naming the base folder
    const char* homeFallback;  // the base folder under $HOME when the variable is unset
    const char* name;          // the game's folder inside the base
    const char* localFallback; // with neither: relative to the working folder (empty: none)
};

constexpr std::array<FolderRule, 4> Rules{{
    {"XDG_DATA_HOME", ".local/share", "hoplark", "./hoplark-data"},
    {"XDG_CONFIG_HOME", ".config", "hoplark", "./hoplark-config"},
    {"XDG_CACHE_HOME", ".cache", "hoplark", "./hoplark-cache"},
    {"XDG_PICTURES_DIR", "Pictures", "Hop Lark", ""},
}};

std::array<fs::path, Rules.size()> g_chosen;

std::size_t IndexOf(UserFolder kind) { return static_cast<std::size_t>(kind); }

}  // namespace

fs::path DefaultUserFolder(UserFolder kind) {
    const FolderRule& rule = Rules[IndexOf(kind)];
    if (const char* base = std::getenv(rule.variable); base && fs::path(base).is_absolute())
        return fs::path(base) / rule.name;
    // The desktop's own name for it (user-dirs.dirs: a German desktop's ~/Bilder).
    if (kind == UserFolder::Pictures) {
        if (const char* special = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
            special && fs::path(special).is_absolute())
            return fs::path(special) / rule.name;
    }
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / rule.homeFallback / rule.name;
    return rule.localFallback;
}

fs::path UserFolderPath(UserFolder kind) {
    const fs::path& chosen = g_chosen[IndexOf(kind)];
    return chosen.empty() ? DefaultUserFolder(kind) : chosen;
}

void ChooseUserFolder(UserFolder kind, fs::path folder) { g_chosen[IndexOf(kind)] = std::move(folder); }

}  // namespace hl
