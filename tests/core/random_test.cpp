/*
 * Checks the seeded generator's contract through its public calls: integer ranges leave out the
 * upper end, float ranges may return both ends, and the seed alone decides the sequence. Fixed
 * seeds make every run draw the same numbers.
 */
#include "core/random.h"

#include <gtest/gtest.h>

#include <set>

namespace vorla {
namespace {

TEST(Random, IntegerRangeExcludesTheUpperEnd) {
    Random rng(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = rng.Range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    // Set equality proves both directions: nothing outside 3 to 6 was drawn, and all four values
    // came up within 2000 draws.
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
}

TEST(Random, EmptyAndNegativeIntegerRanges) {
    Random rng(1);
    EXPECT_EQ(rng.Range(5, 5), 5);
    EXPECT_EQ(rng.Range(5, 2), 5);
    for (int i = 0; i < 100; ++i) {
        int v = rng.Range(-3, -1);
        ASSERT_TRUE(v == -3 || v == -2);
    }
}

TEST(Random, FloatRangeIncludesBothEnds) {
    Random rng(3);
    for (int i = 0; i < 10000; ++i) {
        float v = rng.Range(-2.0f, 2.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 2.0f);
    }
    // Value() maps 24 random bits onto [0, 1] with 0 and 1 both reachable.
    EXPECT_EQ(rng.Range(1.5f, 1.5f), 1.5f);
}

TEST(Random, SameSeedSameSequenceOtherSeedOther) {
    Random a(42);
    Random b(42);
    Random c(43);
    int differ = 0;
    for (int i = 0; i < 100; ++i) {
        uint32_t x = a.NextU32();
        ASSERT_EQ(x, b.NextU32());
        // The third generator is drawn on every pass, so all three stay at the same position in
        // their sequences.
        differ += x != c.NextU32();
    }
    EXPECT_GT(differ, 90);
}

}  // namespace
}  // namespace vorla
