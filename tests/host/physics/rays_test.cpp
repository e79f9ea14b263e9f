// Rays are answered in closed form for the three collider shapes; Bullet's general convex ray
// test is the reference. Bullet rounds a box's edges by its margin and settles a few
// hundredths short of the surface, so rays that pass within that band of a shape are left out
// and distances are held to that band.
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>
#include <memory>
#include <random>

#include "bare_bullet.h"
#include "host/physics/world.h"
#include "physics_fixture.h"

namespace vorla {
namespace {

using testing::PhysicsWorld;

constexpr float kBand = 0.06f;  // above Bullet's box margin of 0.04

// The shape grown (or, for a negative amount, shrunk) on every side.
WorldShape Grown(WorldShape s, float by) {
    s.halfExtents = s.halfExtents + Vec3(by, by, by);
    s.radius += by;
    return s;
}

struct BulletRay : testing::BareWorld {
    // The distance along the ray to the shape, or -1.
    float Cast(const WorldShape& shape, Vec3 from, Vec3 to) {
        std::unique_ptr<btConvexShape> bt = MakeShape(shape);
        btCollisionObject o;
        o.setCollisionShape(bt.get());
        o.setWorldTransform(ToBt(shape.position, shape.rotation));
        world.addCollisionObject(&o);
        btCollisionWorld::ClosestRayResultCallback cb(ToBt(from), ToBt(to));
        cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        world.rayTest(ToBt(from), ToBt(to), cb);
        world.removeCollisionObject(&o);
        return cb.hasHit() ? cb.m_closestHitFraction * (to - from).Magnitude() : -1.0f;
    }
};

TEST(Rays, EnterBoxesSpheresAndCapsulesWhereBulletDoes) {
    std::mt19937 rng(20261223);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    PhysicsWorld w;
    BulletRay bullet;
    int compared = 0, hits = 0;
    for (int i = 0; i < 900; ++i) {
        const std::string name = "Shape" + std::to_string(i);
        const Vec3 at{uniform(-3, 3), uniform(0, 2), uniform(-3, 3)};
        Collider* c = nullptr;
        switch (i % 3) {
            case 0:
                c = w.Box(name, at, {uniform(0.2f, 3), uniform(0.2f, 3), uniform(0.2f, 3)});
                break;
            case 1:
                c = w.Sphere(name, at, uniform(0.2f, 1.5f));
                break;
            default: {
                auto* cap = w.Capsule(name, at);
                cap->radius = uniform(0.2f, 1);
                cap->height = uniform(0, 3);
                c = cap;
            }
        }
        SceneObject& o = c->Object();
        o.SetLocalRotation(Quat::Euler(uniform(-180, 180), uniform(-180, 180), uniform(-180, 180)));
        // The hider's case among them: a capsule standing upright, met by a level ray.
        if (i % 9 == 2) o.SetLocalRotation(Quat());
        const WorldShape shape =
            PlaceShape(c->Params(), o.Position(), o.Rotation(), o.LossyScale());

        const Vec3 from = at + Quat::Euler(uniform(-90, 90), uniform(-180, 180), 0) * Vec3(0, 0, 7);
        const Vec3 aim =
            at + Vec3(uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f));
        const Vec3 to = from + (aim - from).Normalized() * 14;
        const bool grazes = (bullet.Cast(Grown(shape, kBand), from, to) >= 0) !=
                            (bullet.Cast(Grown(shape, -kBand), from, to) >= 0);
        if (!grazes) {
            const float theirs = bullet.Cast(shape, from, to);
            RaycastHit hit;
            const bool ours = w.P().Linecast(from, to, &hit);
            ++compared;
            hits += ours ? 1 : 0;
            EXPECT_EQ(ours, theirs >= 0) << name;
            if (ours && theirs >= 0) {
                EXPECT_EQ(hit.collider, c) << name;
                EXPECT_NEAR(hit.distance, theirs, kBand) << name;
                // On the surface, facing the ray.
                EXPECT_LT(Vec3::Dot(hit.normal, to - from), 0) << name;
            }
        }
        o.SetActive(false);  // one shape at a time
    }
    EXPECT_GT(compared, 800);
    EXPECT_GT(hits, compared / 4);
    EXPECT_LT(hits, compared * 3 / 4);
}

}  // namespace
}  // namespace vorla
