/*
 * Absorbs the input as 8-byte little-endian words, two rounds each, ends with a word that holds
 * the leftover bytes and the length, and finishes with four more rounds. Stored row names and tags
 * depend on the exact result, so any change to it makes existing protected values unreadable.
 */
#pragma once
// SipHash-2-4: a keyed 64-bit hash, used as the integrity tag and keystream of protected values.
#include <cstdint>
#include <string_view>

namespace hl::storage {

struct SipKey {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

namespace sip_detail {
// `b` must be 1 to 63; a shift by 64 would be undefined.
constexpr std::uint64_t Rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
inline void Round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1; v1 = Rotl(v1, 13); v1 ^= v0; v0 = Rotl(v0, 32);
    v2 += v3; v3 = Rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = Rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = Rotl(v1, 17); v1 ^= v2; v2 = Rotl(v2, 32);
}
// Reads byte by byte, so neither alignment nor the machine's byte order matters.
inline std::uint64_t Load64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}
}  // namespace sip_detail

inline std::uint64_t SipHash24(const SipKey& key, std::string_view data) {
    using namespace sip_detail;
    std::uint64_t v0 = 0x736f6d6570736575ULL ^ key.k0;
    std::uint64_t v1 = 0x646f72616e646f6dULL ^ key.k1;
    std::uint64_t v2 = 0x6c7967656e657261ULL ^ key.k0;
    std::uint64_t v3 = 0x7465646279746573ULL ^ key.k1;
    const auto* in = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t size = data.size();
    const std::size_t whole = size - size % 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        std::uint64_t m = Load64(in + i);
        v3 ^= m;
        Round(v0, v1, v2, v3);
        Round(v0, v1, v2, v3);
        v0 ^= m;
    }
    // Always processed, even for empty input. With 11 bytes, the last three fill the low bytes and
    // 11 goes into the top one.
    std::uint64_t b = static_cast<std::uint64_t>(size & 0xff) << 56;
    for (std::size_t i = 0; i < size % 8; ++i) b |= static_cast<std::uint64_t>(in[whole + i]) << (8 * i);
    v3 ^= b;
    Round(v0, v1, v2, v3);
    Round(v0, v1, v2, v3);
    v0 ^= b;
    v2 ^= 0xff;
    for (int i = 0; i < 4; ++i) Round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace hl::storage
