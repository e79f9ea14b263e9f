#pragma once
// The one seeded generator of a run. Every random draw of the game goes through it, so a
// headless run with the same seed replays exactly.
#include <cstdint>

namespace vorla {

class Random {
public:
    explicit Random(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed);

    // Integers a, a+1, ..., b-1. An empty range (b <= a) yields a.
    int Range(int a, int b);
    // Floats from a to b, both ends possible. Works with a > b too.
    float Range(float a, float b);
    // Uniform in [0, 1], both ends possible.
    float Value();

    uint32_t NextU32();

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace vorla
