#pragma once
// This machine's own settings (window placement, key bindings): small JSON files in the config folder
// ($XDG_CONFIG_HOME/hoplark), one per concern, hand-editable. Saves stay in the data folder.
//
// A missing file reads as nothing, quietly. A file that is not a JSON object reads as nothing after one
// warning naming it; readers then take their defaults for whatever they cannot use. Writes go to a temporary
// file that replaces the old one, so a crash leaves the old settings or the new, never half of each.
// With no config folder set (headless runs, most tests) nothing is read or written.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace hl {

struct ConfigStore {
    // The folder; "" = keep nothing. The runtime sets it from Platform().configPath at start.
    static void SetDirectory(std::string directory);
    static const std::string& directory();
    // "<dir>/<name>.json".
    static std::string PathOf(const std::string& name);
    static std::optional<nlohmann::json> Read(const std::string& name);
    static bool Write(const std::string& name, const nlohmann::json& object);
};

}  // namespace hl
