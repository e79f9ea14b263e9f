// The narrow phase of a box query: our closed-form touch test of a query box against a capsule,
// next to Bullet's contactPairTest for the same pairs, shaped as the back end shapes them.
// The pairs cycle through a fixed set, about a third touching, so neither side wins on a
// single lucky early out.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <array>
#include <memory>

#include "host/physics/box_overlap.h"
#include "host/physics/world.h"

namespace vorla {
namespace {

struct Pair {
    Vec3 center;
    Vec3 half;
    Quat rotation;
    WorldShape capsule;
};

constexpr int kPairs = 64;

// Vision-cone-sized boxes around hider-sized capsules, at fixed pseudo-random places.
std::array<Pair, kPairs> MakePairs() {
    std::array<Pair, kPairs> pairs;
    uint32_t state = 777;
    auto next = [&state](float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (Pair& p : pairs) {
        p.center = {next(-3, 3), next(0, 2), next(-3, 3)};
        p.half = {next(0.2f, 2), next(0.5f, 1), next(0.5f, 3)};
        p.rotation = Quat::Euler(0, next(0, 360), 0);
        p.capsule.kind = ShapeKind::Capsule;
        p.capsule.position = {0, 1, 0};
        p.capsule.rotation = Quat::Euler(next(-10, 10), 0, next(-10, 10));
        p.capsule.radius = 0.5f;
        p.capsule.halfSegment = 0.5f;
    }
    return pairs;
}

void BM_OverlapBoxCapsuleOurs(benchmark::State& state) {
    const std::array<Pair, kPairs> pairs = MakePairs();
    int i = 0, touching = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i];
        bool t = BoxTouches(p.center, p.half, p.rotation, p.capsule, kTouch);
        benchmark::DoNotOptimize(t);
        touching += t ? 1 : 0;
        i = (i + 1) % kPairs;
    }
    state.counters["touching"] = benchmark::Counter(touching, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OverlapBoxCapsuleOurs);

// What BoxQuery does per candidate today: the query box and the collider as collision objects,
// one contactPairTest.
void BM_OverlapBoxCapsuleBullet(benchmark::State& state) {
    const std::array<Pair, kPairs> pairs = MakePairs();
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    std::array<std::unique_ptr<btBoxShape>, kPairs> boxes;
    std::array<std::unique_ptr<btConvexShape>, kPairs> capsules;
    std::array<btCollisionObject, kPairs> queries, bodies;
    for (int k = 0; k < kPairs; ++k) {
        boxes[k] = MakeBox(pairs[k].half);
        capsules[k] = MakeShape(pairs[k].capsule);
        queries[k].setCollisionShape(boxes[k].get());
        queries[k].setWorldTransform(ToBt(pairs[k].center, pairs[k].rotation));
        bodies[k].setCollisionShape(capsules[k].get());
        bodies[k].setWorldTransform(ToBt(pairs[k].capsule.position, pairs[k].capsule.rotation));
    }
    int i = 0, touching = 0;
    for (auto _ : state) {
        Touch touch;
        world.contactPairTest(&queries[i], &bodies[i], touch);
        benchmark::DoNotOptimize(touch.touching);
        touching += touch.touching ? 1 : 0;
        i = (i + 1) % kPairs;
    }
    state.counters["touching"] = benchmark::Counter(touching, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OverlapBoxCapsuleBullet);

}  // namespace
}  // namespace vorla
