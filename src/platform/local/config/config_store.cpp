/*
 * Keeps each named group of settings as one JSON object in its own file, under a folder held for
 * the whole process. SetDirectory has to come before the first Read or Write, since both give up
 * while the folder is empty. A group that is absent or damaged reads as nullopt, which leaves the
 * caller on its defaults.
 */
#include "platform/config_store.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "platform/engine/log.h"

namespace fs = std::filesystem;

namespace hl {

namespace {
std::string& Directory() {
    static std::string dir;
    return dir;
}
}  // namespace

void ConfigStore::SetDirectory(std::string directory) { Directory() = std::move(directory); }
const std::string& ConfigStore::directory() { return Directory(); }
std::string ConfigStore::PathOf(const std::string& name) { return (fs::path(Directory()) / (name + ".json")).string(); }

std::optional<nlohmann::json> ConfigStore::Read(const std::string& name) {
    if (Directory().empty()) return std::nullopt;
    const std::string path = PathOf(name);
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw.
    // Valid JSON that is not an object is refused as well.
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        LogWarning("The settings file {} is damaged; using the defaults for it.", path);
        return std::nullopt;
    }
    return parsed;
}

bool ConfigStore::Write(const std::string& name, const nlohmann::json& object) {
    if (Directory().empty()) return false;
    std::error_code ec;
    fs::create_directories(Directory(), ec);
    const std::string path = PathOf(name);
    // The text goes to a neighbouring file and is then renamed over the old one, so a write that
    // fails halfway leaves the earlier settings whole.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << object.dump(2) << '\n';
        out.flush();
        if (!out) {
            LogWarning("Cannot write the settings file {}.", temporary);
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        LogWarning("Cannot replace the settings file {}: {}", path, ec.message());
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace hl
