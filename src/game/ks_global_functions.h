#pragma once
// Small shared helpers: thousands-separated numbers and one-colour meshes.
#include <cstdint>
#include <string>

#include "platform/engine/math.h"
#include "platform/engine/resources.h"

namespace game {

struct KSGlobalFunctions {
    // 1000 -> "1,000", 1000005 -> "1,000,005"; below 1000 (negatives too) the plain number.
    static std::string GetModifiedNumberText(int num);
    static std::string GetModifiedNumberText(std::int64_t num);
    // Every vertex of the mesh gets the one colour.
    static void SetVertexColor(hl::Mesh& mesh, const hl::Color& color);
};

}  // namespace game
