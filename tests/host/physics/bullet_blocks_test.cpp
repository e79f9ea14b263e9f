// Bullet's kept blocks: a freed block comes back only for a request it has room for, aligned as
// Bullet asked, and blocks too big to keep go back to the heap.
#include "host/physics/bullet_blocks.h"

#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstring>

namespace vorla {
namespace {

bool Aligned(const void* p, size_t alignment) {
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

TEST(BulletBlocks, AFreedBlockReturnsOnlyForASizeItHasRoomFor) {
    ASSERT_TRUE(BulletBlocksKept());
    struct Case {
        size_t size;
        size_t bigger;  // just past the size's class: must not get the freed block
    };
    for (const Case c : {Case{1, 200}, Case{100, 300}, Case{1000, 5000}, Case{3000, 9000}}) {
        SCOPED_TRACE(c.size);
        void* first = btAlignedAlloc(c.size, 16);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(Aligned(first, 16));
        std::memset(first, 0xab, c.size);
        btAlignedFree(first);
        void* again = btAlignedAlloc(c.size, 16);
        EXPECT_EQ(again, first);  // kept, and taken back
        void* bigger = btAlignedAlloc(c.bigger, 16);
        EXPECT_NE(bigger, first);
        std::memset(bigger, 0xcd, c.bigger);
        btAlignedFree(bigger);
        btAlignedFree(again);
    }
}

TEST(BulletBlocks, WiderAlignmentsAndHugeBlocksAreServedWhole) {
    for (size_t alignment : {size_t{16}, size_t{64}, size_t{128}}) {
        void* p = btAlignedAlloc(200, static_cast<int>(alignment));
        EXPECT_TRUE(Aligned(p, alignment)) << alignment;
        std::memset(p, 1, 200);
        btAlignedFree(p);
    }
    // Past the largest kept size: straight from and back to the heap.
    const size_t huge = size_t{1} << 20;
    void* p = btAlignedAlloc(huge, 16);
    ASSERT_NE(p, nullptr);
    std::memset(p, 2, huge);
    btAlignedFree(p);
}

}  // namespace
}  // namespace vorla
