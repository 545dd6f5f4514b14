#pragma once
// A 64-bit digest (FNV-1a) of what a frame would draw, so the window can tell a frame whose picture
// would not change from the last one it drew. Values are added one by one (no struct padding enters).
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/engine/draw2d.h"

namespace hl {

class PictureDigest {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 0x100000001b3ull;
    }
    template <typename... T>
    void Add(const T&... values) {
        static_assert((std::is_trivially_copyable_v<T> && ...));
        (Bytes(&values, sizeof(T)), ...);
    }
    // Every vertex, index and batch of a canvas list.
    void Add(const CanvasDrawList& list) {
        Bytes(list.vertices().data(), list.vertices().size() * sizeof(CanvasVertex));
        Bytes(list.indices().data(), list.indices().size() * sizeof(std::uint32_t));
        for (const CanvasBatch& b : list.batches()) {
            Add(b.texture, b.texture ? b.texture->revision : 0u, b.clipped, b.firstIndex, b.indexCount);
            if (b.clipped) Add(b.clip);
        }
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace hl
