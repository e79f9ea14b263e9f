#include "core/random.h"

namespace vorla {

// PCG32 (XSH RR): small state, good statistics, and the same sequence on every platform,
// which the standard library's distributions do not promise.
void Random::Seed(uint64_t seed) {
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    NextU32();
}

uint32_t Random::NextU32() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    auto span = static_cast<uint32_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    // Lemire's multiply-and-reject keeps every value equally likely.
    uint64_t m = static_cast<uint64_t>(NextU32()) * span;
    auto low = static_cast<uint32_t>(m);
    if (low < span) {
        uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(NextU32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(m >> 32u));
}

float Random::Value() {
    // 24 bits over 2^24 - 1 steps, so that both 0 and 1 can come out exactly.
    constexpr float kSteps = 16777215.0f;
    return static_cast<float>(NextU32() >> 8u) / kSteps;
}

float Random::Range(float a, float b) {
    float u = Value();
    if (u >= 1.0f) return b;
    return a + (b - a) * u;
}

}  // namespace vorla
