#pragma once
// The game's one seeded random source.
#include <cstdint>

namespace hl {

struct Random {
    static void InitState(std::uint64_t seed);
    // Integers: upper bound excluded (max <= min gives min).
    static int Range(int minInclusive, int maxExclusive);
    // Reals: both bounds included.
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1], both included
};

}  // namespace hl
