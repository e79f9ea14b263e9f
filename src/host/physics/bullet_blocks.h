#pragma once
// Kept lists of freed blocks by size, per thread (see bullet_blocks.cpp): Bullet's allocator,
// set up before main in every program that links the physics host, and the allocator of the
// world's own small nodes. Fresh blocks come from operator new.
#include <cstddef>

namespace vorla {

// True once the lists are Bullet's allocator; asking also keeps them linked in.
bool BulletBlocksKept();

// A block of at least `size` bytes aligned as operator new aligns, and its return.
void* TakeKeptBlock(std::size_t size);
void GiveKeptBlock(void* block);

// For the containers a world fills again in every match: what they free waits for the next.
template <typename T>
struct KeptAllocator {
    using value_type = T;
    KeptAllocator() = default;
    template <typename U>
    KeptAllocator(const KeptAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(TakeKeptBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) { GiveKeptBlock(p); }
    template <typename U>
    bool operator==(const KeptAllocator<U>&) const {
        return true;
    }
};

}  // namespace vorla
