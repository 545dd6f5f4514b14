#include "game/ks_global_functions.h"

#include <fmt/format.h>

namespace game {

std::string KSGlobalFunctions::GetModifiedNumberText(int num) {
    return GetModifiedNumberText(static_cast<std::int64_t>(num));
}

std::string KSGlobalFunctions::GetModifiedNumberText(std::int64_t num) {
    if (num < 1000) return fmt::format("{}", num);
    if (num < 1000000) return fmt::format("{},{:03}", num / 1000, num % 1000);
    // A billion and more keeps every leading digit in the first group.
    return fmt::format("{},{:03},{:03}", num / 1000000, (num % 1000000) / 1000, num % 1000);
}

void KSGlobalFunctions::SetVertexColor(hl::Mesh& mesh, const hl::Color& color) { mesh.SetColors(color); }

}  // namespace game
