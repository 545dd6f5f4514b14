#pragma once
// The game's own folders on this machine, found in one place:
//   Data      saves             $XDG_DATA_HOME/hoplark,    else ~/.local/share/hoplark, else ./hoplark-data
//   Config    machine settings  $XDG_CONFIG_HOME/hoplark,  else ~/.config/hoplark,      else ./hoplark-config
//   Cache     can be remade     $XDG_CACHE_HOME/hoplark,   else ~/.cache/hoplark,       else ./hoplark-cache
//   Pictures  shared pictures   $XDG_PICTURES_DIR/Hop Lark, else the desktop's pictures folder
//             (user-dirs.dirs, through GLib) /Hop Lark, else ~/Pictures/Hop Lark,  else none (empty)
// A variable that is not an absolute path counts as unset (as the XDG base directories say), so a stray
// relative value never scatters the player's files into whatever folder the game was started from.
// A folder chosen at start-up (--data-dir, --config-dir) is the one every reader gets from then on.
#include <filesystem>

namespace hl {

enum class UserFolder { Data, Config, Cache, Pictures };

// The folder in use: the one chosen at start-up, else the environment's default.
std::filesystem::path UserFolderPath(UserFolder kind);
// The environment's default, whatever was chosen.
std::filesystem::path DefaultUserFolder(UserFolder kind);
// Set once at start-up, before anything reads the folder; an empty path goes back to the default.
void ChooseUserFolder(UserFolder kind, std::filesystem::path folder);

}  // namespace hl
