#pragma once
// The game's one seeded random source.
#include <array>
#include <cstdint>

namespace hl {

struct Random {
    static void InitState(std::uint64_t seed);
    // Integers: upper bound excluded (max <= min gives min).
    static int Range(int minInclusive, int maxExclusive);
    // Reals: both bounds included.
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1], both included
    // The whole generator state, so a replay can make the same draws again. An all-zero state is refused
    // (the generator would stay at zero) and leaves the state as it was.
    using State = std::array<std::uint32_t, 4>;
    static State GetState();
    static bool SetState(const State& state);
};

}  // namespace hl
