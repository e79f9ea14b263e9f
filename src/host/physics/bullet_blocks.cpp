#include "host/physics/bullet_blocks.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

namespace vorla {

namespace {

// Bullet allocates a few dozen small blocks for each body that enters a world (its proxy, its
// tree leaves, its shape, its contact manifolds) and frees them with the world, and it makes
// its tree's leaf lists afresh each time the tree is rebalanced. Every match builds a world, so
// a kept list of freed blocks per size lets the next match, and the next rebalancing, take
// what the last one gave back instead of asking the heap again.
//
// Each block carries its size class in a header as wide as the heap's alignment, so the block
// handed to Bullet stays aligned as the heap's own are; Bullet aligns within it as it needs.
constexpr size_t kHeader = alignof(std::max_align_t);
constexpr size_t kSmallest = 32;
constexpr int kClasses = 8;                // 32 bytes to 4 KiB; bigger ones go straight through
constexpr size_t kKeptPerClass = 1 << 14;  // enough for a crowd's world, and no more
constexpr uint32_t kUnpooled = 0xffffffffu;

struct FreeBlock {
    FreeBlock* next;
};

struct Shelf {
    FreeBlock* first = nullptr;
    size_t count = 0;
};

struct Pool {
    std::array<Shelf, kClasses> shelves;
    bool alive = true;
    ~Pool() {
        alive = false;
        for (Shelf& s : shelves) {
            while (s.first != nullptr) {
                FreeBlock* b = s.first;
                s.first = b->next;
                ::operator delete(reinterpret_cast<std::byte*>(b) - kHeader);
            }
        }
    }
};

// Per thread, so the sim's jobs never contend: a block freed on another thread than the one
// that made it simply joins that thread's shelf.
Pool* ThisThreadsPool() {
    thread_local Pool pool;
    return pool.alive ? &pool : nullptr;
}

int ClassOf(size_t size) {
    size_t room = kSmallest;
    for (int c = 0; c < kClasses; ++c, room *= 2) {
        if (size <= room) return c;
    }
    return -1;
}

size_t RoomOf(int c) {
    return kSmallest << c;
}

void* Take(size_t size) {
    const int c = ClassOf(size);
    std::byte* raw = nullptr;
    if (c >= 0) {
        if (Pool* pool = ThisThreadsPool(); pool != nullptr && pool->shelves[c].first != nullptr) {
            Shelf& s = pool->shelves[c];
            FreeBlock* b = s.first;
            s.first = b->next;
            --s.count;
            return b;
        }
        raw = static_cast<std::byte*>(::operator new(kHeader + RoomOf(c)));
    } else {
        raw = static_cast<std::byte*>(::operator new(kHeader + size));
    }
    *reinterpret_cast<uint32_t*>(raw) = c >= 0 ? static_cast<uint32_t>(c) : kUnpooled;
    return raw + kHeader;
}

void Give(void* block) {
    if (block == nullptr) return;
    std::byte* raw = static_cast<std::byte*>(block) - kHeader;
    const uint32_t c = *reinterpret_cast<const uint32_t*>(raw);
    if (c != kUnpooled) {
        if (Pool* pool = ThisThreadsPool();
            pool != nullptr && pool->shelves[c].count < kKeptPerClass) {
            Shelf& s = pool->shelves[c];
            auto* b = static_cast<FreeBlock*>(block);
            b->next = s.first;
            s.first = b;
            ++s.count;
            return;
        }
    }
    ::operator delete(raw);
}

// Before main, while Bullet holds no block that another allocator made.
const bool g_installed = [] {
    btAlignedAllocSetCustom(Take, Give);
    return true;
}();

}  // namespace

bool BulletBlocksKept() {
    return g_installed;
}

void* TakeKeptBlock(std::size_t size) {
    return Take(size);
}

void GiveKeptBlock(void* block) {
    Give(block);
}

}  // namespace vorla
