// Physics queries through our service beside the same Bullet call on a bare collision world
// holding the same shapes: the difference is what the service adds (bringing colliders up to
// date with their objects, masks, sorting, copying the hits out).
//
// The world is a 40 x 40 map: border walls, 60 wall pieces, 20 hiders (capsules on "Enemy")
// and 20 coin triggers.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include "bench_support.h"

#include <memory>
#include <vector>

#include "core/physics.h"
#include "core/scene.h"
#include "core/scene_object.h"
#include "host/input/input_state.h"
#include "host/physics/bullet_physics.h"
#include "host/scene/content.h"
#include "host/scene/runtime.h"

namespace vorla {
namespace {

// One description from which both worlds are built, so their shapes cannot drift apart. BareWorld
// uses only the kind, position and size.
struct Piece {
    ShapeKind kind;
    Vec3 position;
    Vec3 size;  // box size; (radius, height) for capsules; radius for spheres
    int layer;
    bool trigger;
};

// Fixed pseudo-random numbers, so both worlds and every run see the same map.
struct Lcg {
    uint32_t state = 12345;
    float Next(float lo, float hi) {
        // The product wraps at 2^32 and the top 24 bits are scaled into lo to hi. From 12345 the
        // state becomes 87628868, a fraction of about 0.0204, so the first Next(2, 6) returns
        // about 2.08.
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

std::vector<Piece> MapPieces() {
    std::vector<Piece> out;
    // The border walls are centred at 20.5 and 1 thick, so their inner faces lie at 20. A length
    // of 42 reaches from -21 to 21 and closes the corners.
    out.push_back({ShapeKind::Box, {0, 1, 20.5f}, {42, 2, 1}, 0, false});
    out.push_back({ShapeKind::Box, {0, 1, -20.5f}, {42, 2, 1}, 0, false});
    out.push_back({ShapeKind::Box, {20.5f, 1, 0}, {1, 2, 42}, 0, false});
    out.push_back({ShapeKind::Box, {-20.5f, 1, 0}, {1, 2, 42}, 0, false});
    Lcg rng;
    for (int i = 0; i < 60; ++i) {
        bool alongX = i % 2 == 0;
        // The order of draws is part of the map: length first, then x, then z, the last two in the
        // order of the braced list. An added or moved draw changes every later piece.
        float len = rng.Next(2, 6);
        out.push_back({ShapeKind::Box,
                       {rng.Next(-18, 18), 1, rng.Next(-18, 18)},
                       alongX ? Vec3{len, 2, 0.5f} : Vec3{0.5f, 2, len},
                       0,
                       false});
    }
    for (int i = 0; i < 20; ++i) {
        // Radius 0.5 and full height 2 around y = 1 make the capsule stand on y = 0. Layer 1 is
        // the second name that ServiceWorld passes to its runtime.
        out.push_back({ShapeKind::Capsule,
                       {rng.Next(-18, 18), 1, rng.Next(-18, 18)},
                       {0.5f, 2, 0},
                       1,
                       false});
    }
    for (int i = 0; i < 20; ++i) {
        out.push_back(
            {ShapeKind::Sphere, {rng.Next(-18, 18), 1, rng.Next(-18, 18)}, {0.3f, 0, 0}, 0, true});
    }
    return out;
}

struct Ray {
    Vec3 from, to;
};

std::vector<Ray> Rays() {
    std::vector<Ray> out;
    Lcg rng;
    // A seed of its own, so the rays do not retrace the numbers that placed the pieces.
    rng.state = 777;
    for (int i = 0; i < 256; ++i) {
        // Rays run level at y = 1, the height of every piece's centre, and stay within 19, short
        // of the border walls' inner faces at 20.
        Vec3 a{rng.Next(-19, 19), 1, rng.Next(-19, 19)};
        Vec3 b{rng.Next(-19, 19), 1, rng.Next(-19, 19)};
        out.push_back({a, b});
    }
    return out;
}

// The game's side: a runtime with our service and one object per piece.
struct ServiceWorld : bench::EmptyRuntime {
    // As a member of the derived struct it is destroyed before the base, and so before the runtime
    // it was installed in.
    std::unique_ptr<BulletPhysics> physics;

    // The order of the names matters, since Piece::layer is an index: 0 is "Default" and 1 is
    // "Enemy".
    ServiceWorld() : EmptyRuntime({"Default", "Enemy"}) {
        physics = InstallPhysics(*rt, content.Settings());
        rt->Start();
        rt->RunFrame();
        for (const Piece& p : MapPieces()) {
            SceneObject* o = rt->CreateObject("piece");
            o->SetLocalPosition(p.position);
            o->layer = p.layer;
            Collider* c = nullptr;
            switch (p.kind) {
                case ShapeKind::Box:
                    c = o->AddComponent<BoxCollider>();
                    // The collider takes the full size, while Bullet's own box shape below takes
                    // half of it.
                    static_cast<BoxCollider*>(c)->size = p.size;
                    break;
                case ShapeKind::Capsule: {
                    auto* cap = o->AddComponent<CapsuleCollider>();
                    cap->radius = p.size.x;
                    cap->height = p.size.y;
                    c = cap;
                    break;
                }
                case ShapeKind::Sphere:
                    c = o->AddComponent<SphereCollider>();
                    static_cast<SphereCollider*>(c)->radius = p.size.x;
                    break;
            }
            // MapPieces makes only the three kinds handled above, so c is set here. A new kind
            // needs its own case, or this would dereference null.
            c->isTrigger = p.trigger;
        }
        // Runs a frame with the new objects in place, so that their first frame falls outside the
        // timed loops.
        rt->RunFrame();
    }
};

// The bare library: the same shapes straight in a collision world.
struct BareWorld {
    // Declaration order matters here: the dispatcher is given the configuration, and the world is
    // given all three members before it, so each must exist first and outlive what points to it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    // Bullet keeps plain pointers to shapes and objects and does not own them. Holding them by
    // unique_ptr keeps their addresses fixed while the vectors grow.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    // Declared after the shapes, so the objects that point to them are destroyed first.
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    BareWorld() {
        for (const Piece& p : MapPieces()) {
            std::unique_ptr<btCollisionShape> shape;
            switch (p.kind) {
                case ShapeKind::Box:
                    // btBoxShape takes half extents: a border wall of 42 x 2 x 1 becomes 21 x 1 x
                    // 0.5.
                    shape = std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) *
                                                         0.5f);
                    break;
                case ShapeKind::Capsule:
                    // btCapsuleShape's height is the distance between the centres of the end caps,
                    // so a hider of full height 2 and radius 0.5 gets 2 - 2 * 0.5 = 1.
                    shape = std::make_unique<btCapsuleShape>(p.size.x, p.size.y - 2 * p.size.x);
                    break;
                case ShapeKind::Sphere:
                    shape = std::make_unique<btSphereShape>(p.size.x);
                    break;
            }
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape.get());
            btTransform t;
            t.setIdentity();
            t.setOrigin({p.position.x, p.position.y, p.position.z});
            o->setWorldTransform(t);
            world.addCollisionObject(o.get());
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(o));
        }
        // Nothing in this world moves afterwards, so the bounds are brought up to date once,
        // before any timing.
        world.updateAabbs();
    }
    ~BareWorld() {
        // The objects vector is destroyed before the world, whose destructor still visits whatever
        // it contains, so they have to be taken out first.
        for (auto& o : objects)
            world.removeCollisionObject(o.get());
    }
};

btVector3 Bt(Vec3 v) {
    return {v.x, v.y, v.z};
}

void BM_Raycast_Service(benchmark::State& state) {
    ServiceWorld w;
    auto rays = Rays();
    size_t i = 0;
    for (auto _ : state) {
        // Both sides walk the same 256 rays in the same order, so their averages cover the same
        // work.
        const Ray& r = rays[i++ % rays.size()];
        RaycastHit hit;
        benchmark::DoNotOptimize(w.physics->Linecast(r.from, r.to, &hit));
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_Raycast_Service);

void BM_Raycast_Bare(benchmark::State& state) {
    BareWorld w;
    auto rays = Rays();
    size_t i = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ % rays.size()];
        btCollisionWorld::ClosestRayResultCallback cb(Bt(r.from), Bt(r.to));
        // Selects Bullet's GJK convex cast in place of its default sub-simplex one. The bare ray
        // benchmarks all set it, and it must be set before rayTest reads it.
        cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        w.world.rayTest(Bt(r.from), Bt(r.to), cb);
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
}
BENCHMARK(BM_Raycast_Bare);

void BM_RaycastAll_Service(benchmark::State& state) {
    ServiceWorld w;
    auto rays = Rays();
    size_t i = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ % rays.size()];
        // The segment is passed as a start, a direction and a length; working out the last two is
        // part of the time.
        auto hits = w.physics->RaycastAll(r.from, r.to - r.from, Vec3::Distance(r.from, r.to));
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_RaycastAll_Service);

void BM_RaycastAll_Bare(benchmark::State& state) {
    BareWorld w;
    auto rays = Rays();
    size_t i = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ % rays.size()];
        // This callback gathers every hit in arrays that start empty on each pass, so their growth
        // is timed too. The hits come in the order the world finds them, not by distance.
        btCollisionWorld::AllHitsRayResultCallback cb(Bt(r.from), Bt(r.to));
        cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        w.world.rayTest(Bt(r.from), Bt(r.to), cb);
        benchmark::DoNotOptimize(cb.m_hitFractions.size());
    }
}
BENCHMARK(BM_RaycastAll_Bare);

// The vision cone's apex box, about a seeker's size, at the ray starts.
constexpr float kBoxHalf = 1.5f;

void BM_OverlapBox_Service(benchmark::State& state) {
    ServiceWorld w;
    auto rays = Rays();
    size_t i = 0;
    const Quat turn = Quat::Euler(0, 30, 0);
    for (auto _ : state) {
        const Ray& r = rays[i++ % rays.size()];
        auto found = w.physics->OverlapBox(r.from, {kBoxHalf, kBoxHalf, kBoxHalf}, turn);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_OverlapBox_Service);

struct BareBoxHits : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // A positive distance is a gap between the shapes, so such a point is not an overlap.
        if (cp.getDistance() > 0) return 0;
        // Bullet may pass the query box as either side of the pair, so the other one is the object
        // found.
        const btCollisionObject* o =
            w0->getCollisionObject() == query ? w1->getCollisionObject() : w0->getCollisionObject();
        // A pair can report several contact points in a row; comparing with the last entry is
        // enough to list the object once.
        if (found.empty() || found.back() != o) found.push_back(o);
        return 0;
    }
    // Must be set before contactTest, as it tells the two sides of a pair apart.
    const btCollisionObject* query = nullptr;
    std::vector<const btCollisionObject*> found;
};

void BM_OverlapBox_Bare(benchmark::State& state) {
    BareWorld w;
    auto rays = Rays();
    size_t i = 0;
    // The same 30 degree turn about y as in the service benchmark, in the radians Bullet expects.
    const btQuaternion turn(btVector3(0, 1, 0), btRadians(30));
    for (auto _ : state) {
        const Ray& r = rays[i++ % rays.size()];
        // The box and its object are made anew for each query and never added to the world, so
        // their setup counts as part of the bare cost.
        btBoxShape box(btVector3(kBoxHalf, kBoxHalf, kBoxHalf));
        btCollisionObject query;
        query.setCollisionShape(&box);
        query.setWorldTransform(btTransform(turn, Bt(r.from)));
        BareBoxHits cb;
        cb.query = &query;
        w.world.contactTest(&query, cb);
        benchmark::DoNotOptimize(cb.found.data());
    }
}
BENCHMARK(BM_OverlapBox_Bare);

// What a query pays when a hider moved since the last one: one collider placed again.
void BM_Raycast_ServiceAfterAMove(benchmark::State& state) {
    ServiceWorld w;
    auto rays = Rays();
    SceneObject* mover = &w.rt->FindFirst<CapsuleCollider>()->Object();
    size_t i = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ % rays.size()];
        // i has already been advanced, so x goes to -1 first, then 1, then -1. The position
        // therefore changes before every cast, and the cost of setting it is included.
        mover->SetLocalPosition(
            {(i % 2 == 0) ? 1.0f : -1.0f, mover->LocalPosition().y, mover->LocalPosition().z});
        RaycastHit hit;
        benchmark::DoNotOptimize(w.physics->Linecast(r.from, r.to, &hit));
    }
}
BENCHMARK(BM_Raycast_ServiceAfterAMove);

// A ray outside the map meets nothing: what is left is the fixed cost of a query.
void BM_RayOutside_Service(benchmark::State& state) {
    ServiceWorld w;
    for (auto _ : state) {
        RaycastHit hit;
        benchmark::DoNotOptimize(w.physics->Linecast({100, 1, 100}, {101, 1, 100}, &hit));
    }
}
BENCHMARK(BM_RayOutside_Service);

void BM_RayOutside_Bare(benchmark::State& state) {
    BareWorld w;
    btVector3 from(100, 1, 100), to(101, 1, 100);
    for (auto _ : state) {
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        w.world.rayTest(from, to, cb);
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
}
BENCHMARK(BM_RayOutside_Bare);

// One frame's contact step on the map: every coin trigger tested against the world, the
// hiders moving so that their colliders are placed again.
void BM_ContactStep_Service(benchmark::State& state) {
    ServiceWorld w;
    std::vector<SceneObject*> hiders;
    // The pieces are roots of the last scene, and only hiders have a capsule, so walls and coins
    // stay where they are.
    for (const auto& obj : w.rt->Scenes().back()->Roots()) {
        if (obj->GetComponent<CapsuleCollider>() != nullptr) hiders.push_back(obj);
    }
    float t = 0;
    for (auto _ : state) {
        // The whole part of t changes about every 100 steps, so the hiders drift some 5 units one
        // way and then back, and do not wander off the map.
        t += 0.01f;
        for (SceneObject* h : hiders)
            h->SetLocalPosition(h->LocalPosition() +
                                Vec3((static_cast<int>(t) % 2 == 0) ? 0.05f : -0.05f, 0, 0));
        w.physics->Step();
    }
}
BENCHMARK(BM_ContactStep_Service);

}  // namespace
}  // namespace vorla
