#pragma once
// Where the game's folders are on this machine.
//   Resources: --resources when given; else the installed copy at ../share/hoplark next to the executable;
//   else, only for an executable in the build tree (BuildTreeMarker beside it), the source tree's resources/.
//   Saves, machine settings and caches: platform/user_folders.h.
#include <optional>
#include <string>

namespace hl {

// The resource folder for the executable at `executable`; nothing (and `error` set, one line) when none fits.
std::optional<std::string> FindResourceRoot(const std::string& requested, const std::string& executable,
                                            std::string& error);
// The build writes this file beside the program it builds, naming the source tree's resources; it is never
// installed, so an installed program has none.
inline constexpr const char* BuildTreeMarker = "hoplark-build-tree";
// The source tree's resources named by the marker beside `executable`; nothing for an installed program.
std::optional<std::string> BuildTreeResources(const std::string& executable);
// True when `file` lies in `dir` or below (both resolved as far as they exist).
bool IsInsideDirectory(const std::string& file, const std::string& dir);
// The running executable's own path ("" when the system does not say).
std::string ExecutablePath();

}  // namespace hl
