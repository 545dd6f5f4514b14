/*
 * Finds the game's resource folder and answers path questions from the state of the disk.
 * FindResourceRoot takes a candidate only when LooksLikeResources finds a Scenes folder in it, and
 * tries the build tree's marker last. Nothing is cached, so each call looks at the disk again.
 */
#include "app/install_paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace hl {

namespace {

// Every resource folder has its scenes; a folder without them is not the game's.
bool LooksLikeResources(const fs::path& dir) {
    std::error_code ec;
    // The error_code form makes a missing or unreadable folder count as false instead of throwing.
    return fs::is_directory(dir / "Scenes", ec);
}

// Resolved as far as it exists, without the empty last step a trailing slash leaves on a missing folder.
fs::path Resolved(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return {};
    // The root "/" has no relative path, so it is kept as it is.
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

}  // namespace

std::optional<std::string> BuildTreeResources(const std::string& executable) {
    if (executable.empty()) return std::nullopt;
    std::ifstream marker(fs::path(executable).parent_path() / BuildTreeMarker);
    std::string line;
    if (!marker || !std::getline(marker, line) || line.empty()) return std::nullopt;
    return line;
}

bool IsInsideDirectory(const std::string& file, const std::string& dir) {
    const fs::path a = Resolved(file), b = Resolved(dir);
    if (a.empty() || b.empty()) return false;
    // Compared step by step, not as text: with dir /a/b, the file /a/b/c is inside and /a/bc is
    // not. The folder itself counts as inside.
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
        // A requested folder that does not fit ends the search; the other places are not tried in
        // its stead.
        if (LooksLikeResources(requested)) return requested;
        error = "hoplark: " + requested + " is not a resource folder (it has no Scenes folder)";
        return std::nullopt;
    }
    if (executable.empty()) {
        error = "hoplark: cannot tell where the program runs from; pass --resources DIR";
        return std::nullopt;
    }
    // Folding the ".." gives a readable path for the message: /usr/bin/../share/hoplark becomes
    // /usr/share/hoplark.
    const fs::path installed = (fs::path(executable).parent_path() / HOPLARK_INSTALLED_RESOURCES).lexically_normal();
    if (LooksLikeResources(installed)) return installed.string();
    if (auto source = BuildTreeResources(executable); source && LooksLikeResources(*source)) return source;
    error = "hoplark: cannot find the game's resources in " + installed.string() +
            "; reinstall the game or pass --resources DIR";
    return std::nullopt;
}

}  // namespace hl
