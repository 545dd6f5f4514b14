/*
 * Finds the game's resource folder and builds the per-user config and cache paths.
 * FindResourceRoot tries its candidates in order and accepts one only if it holds a Scenes folder;
 * a folder named by the caller is final, with no fallback. The file checks take error codes, so a
 * path that cannot be examined counts as not fitting.
 */
#include "app/install_paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace hl {

namespace {

// Every resource folder has its scenes; a folder without them is not the game's.
bool LooksLikeResources(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "Scenes", ec);
}

std::string XdgDirectory(const char* variable, const char* homeFallback, const char* localFallback) {
    // Only an absolute XDG path counts; a relative or empty one falls through to HOME. With
    // XDG_CONFIG_HOME unset and HOME=/home/u, the config folder is /home/u/.config/hoplark.
    if (const char* xdg = std::getenv(variable); xdg && *xdg == '/') return std::string(xdg) + "/hoplark";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/" + homeFallback + "/hoplark";
    return localFallback;
}

}  // namespace

bool IsInsideDirectory(const std::string& file, const std::string& dir) {
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(file, ec), b = fs::weakly_canonical(dir, ec);
    // An empty path is a prefix of every path, so without this test an unresolved dir would seem
    // to contain everything.
    if (b.empty()) return false;
    // Compares whole path components, not characters: /src/game2/run is not inside /src/game,
    // since game2 and game differ. A file equal to dir counts as inside.
    auto [mismatch, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return mismatch == b.end();
}

std::string ExecutablePath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

std::optional<std::string> FindResourceRoot(const std::string& requested, const std::string& executable,
                                            std::string& error) {
    if (!requested.empty()) {
        if (LooksLikeResources(requested)) return requested;
        error = "hoplark: " + requested + " is not a resource folder (it has no Scenes folder)";
        return std::nullopt;
    }
    const fs::path exe(executable);
    if (!executable.empty()) {
        const fs::path installed = (exe.parent_path() / HOPLARK_INSTALLED_RESOURCES).lexically_normal();
        if (LooksLikeResources(installed)) return installed.string();
        if (IsInsideDirectory(executable, HOPLARK_BUILD_TREE) && LooksLikeResources(HOPLARK_RESOURCE_DIR))
            return HOPLARK_RESOURCE_DIR;
        error = "hoplark: cannot find the game's resources in " + installed.string() +
                "; reinstall the game or pass --resources DIR";
        return std::nullopt;
    }
    // No way to know where we run from: the build tree's copy is the only guess left.
    if (LooksLikeResources(HOPLARK_RESOURCE_DIR)) return HOPLARK_RESOURCE_DIR;
    error = "hoplark: cannot find the game's resources; pass --resources DIR";
    return std::nullopt;
}

std::string DefaultConfigDirectory() { return XdgDirectory("XDG_CONFIG_HOME", ".config", "./hoplark-config"); }
std::string DefaultCacheDirectory() { return XdgDirectory("XDG_CACHE_HOME", ".cache", "./hoplark-cache"); }

}  // namespace hl
