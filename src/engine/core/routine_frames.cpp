// Coroutine frames come from per-size free lists: starting a routine in play reuses an old frame.
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/engine/routine.h"

namespace hl::detail {

namespace {
constexpr std::size_t ClassBytes = 64;
constexpr std::size_t ClassCount = 32;  // frames up to 2 KiB are pooled

// The link is written into the freed frame itself, so the lists need no memory of their own.
struct FreeNode {
    FreeNode* next;
};
struct FramePool {
    FreeNode* heads[ClassCount] = {};
    ~FramePool() {
        for (FreeNode*& head : heads)
            while (head) {
                FreeNode* n = head->next;
                ::operator delete(head);
                head = n;
            }
    }
};
FramePool& Pool() {
    static FramePool pool;
    return pool;
}
// Rounds up to whole units of 64 bytes: a frame of 100 bytes is class 2.
std::size_t ClassOf(std::size_t size) { return (size + ClassBytes - 1) / ClassBytes; }
}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= ClassCount) return ::operator new(size);
    FramePool& pool = Pool();
    if (FreeNode* node = pool.heads[c]) {
        pool.heads[c] = node->next;
        return node;
    }
    // Allocates the full class size, 128 bytes for a frame of 100, so that any later frame of the
    // class fits this block.
    return ::operator new(c * ClassBytes);
}

// `size` must be the one given at allocation, as it alone decides between a free list and operator
// delete.
void FreeRoutineFrame(void* frame, std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= ClassCount) {
        ::operator delete(frame);
        return;
    }
    auto* node = static_cast<FreeNode*>(frame);
    FramePool& pool = Pool();
    node->next = pool.heads[c];
    pool.heads[c] = node;
}

}  // namespace hl::detail
