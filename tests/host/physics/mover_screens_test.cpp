#include "host/physics/mover_screens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bare_bullet.h"
#include "host/physics/world.h"

// The screens skip Bullet's tests only where Bullet would report nothing the mover acts on.
// These hold them against Bullet itself on a floor and walls placed as a map places them, far
// from the origin where float rounding is coarse, with the capsule drawn close to every line
// the screens draw.
namespace vorla {
namespace {

constexpr float kRadius = 0.5f;
constexpr float kHalfSegment = 0.5f;

struct Draw {
    std::mt19937 rng{20261225u};
    float Uniform(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() >> 8) / static_cast<float>(1u << 24);
    }
    bool OneIn(unsigned n) { return rng() % n == 0; }
    Quat Yaw() {
        // Now and then square to the map, as most walls are.
        if (OneIn(3)) return Quat::AngleAxis(90.0f * static_cast<float>(rng() % 4), {0, 1, 0});
        return Quat::AngleAxis(Uniform(0, 360), {0, 1, 0});
    }
    Quat CapsuleTurn() {
        Quat q = Yaw();
        // A hair off upright sometimes: a turned character's rotation is rounded.
        if (OneIn(4)) q = Quat::AngleAxis(Uniform(-0.5f, 0.5f), {1, 0, 0}) * q;
        return q;
    }
};

struct Scene {
    WorldShape box;  // as the back end's collision object has it
    WorldShape capsule;
    btVector3 way;
};

WorldShape Capsule(Vec3 at, Quat rotation) {
    return testing::CapsuleShape(at, kRadius, kHalfSegment, rotation);
}

// A capsule by a floor, a wall or a tilted crate, its distance to it drawn round zero, and a
// short way from there, mostly across the ground.
Scene Next(Draw& d) {
    Scene s;
    s.box.kind = ShapeKind::Box;
    const int kind = static_cast<int>(d.rng() % 3);
    const Vec3 centre(d.Uniform(10, 60), 0, d.Uniform(10, 60));
    if (kind == 0) {
        // The floor: the capsule stands on it, a hair above or below, now and then by its edge.
        s.box.position = centre + Vec3(0, -0.5f, 0);
        s.box.halfExtents = {d.Uniform(2, 30), 0.5f, d.Uniform(2, 30)};
        s.box.rotation = d.OneIn(2) ? Quat::Identity() : d.Yaw();
        const float edge = d.OneIn(4) ? 1.0f : 0.9f;
        Vec3 local(d.Uniform(-edge, edge) * s.box.halfExtents.x,
                   kRadius + kHalfSegment + d.Uniform(-3e-4f, 3e-4f),
                   d.Uniform(-edge, edge) * s.box.halfExtents.z);
        if (d.OneIn(3))
            local.x = (d.OneIn(2) ? 1 : -1) * (s.box.halfExtents.x + d.Uniform(-1, 0.6f));
        if (d.OneIn(5)) local.y += d.Uniform(0, 0.05f);
        s.capsule = Capsule(centre + s.box.rotation * local, d.CapsuleTurn());
    } else {
        // A wall or a crate: the capsule beside one of its faces, or by an edge or a corner.
        s.box.position = centre + Vec3(0, 1, 0);
        s.box.halfExtents = {d.Uniform(0.1f, 3), 1, d.Uniform(0.1f, 3)};
        s.box.rotation =
            kind == 1 ? d.Yaw() : Quat::AngleAxis(d.Uniform(-40, 40), {1, 0, 0}) * d.Yaw();
        const float gap = d.OneIn(2) ? d.Uniform(-3e-4f, 3e-4f) : d.Uniform(-0.01f, 0.05f);
        const float side = d.OneIn(2) ? 1.0f : -1.0f;
        Vec3 local(d.Uniform(-1.1f, 1.1f) * s.box.halfExtents.x, d.Uniform(-0.5f, 0.5f),
                   side * (s.box.halfExtents.z + kRadius + gap));
        if (d.OneIn(2)) {
            local.z = d.Uniform(-1.1f, 1.1f) * s.box.halfExtents.z;
            local.x = side * (s.box.halfExtents.x + kRadius + gap);
        }
        s.capsule = Capsule(s.box.position + s.box.rotation * local, d.CapsuleTurn());
    }
    const float heading = d.Uniform(0, 6.2831853f);
    const float length = d.OneIn(8) ? 0 : d.Uniform(0, 0.2f);
    s.way = btVector3(std::sin(heading) * length, d.OneIn(6) ? d.Uniform(-0.05f, 0.05f) : 0,
                      std::cos(heading) * length);
    return s;
}

struct Bare : testing::BareWorld {
    std::unique_ptr<btBoxShape> boxShape;
    btCollisionObject box;
    std::unique_ptr<btConvexShape> capsuleShape;
    btCollisionObject capsule;

    explicit Bare(const Scene& s) {
        boxShape = MakeBox(s.box.halfExtents);
        box.setCollisionShape(boxShape.get());
        box.setWorldTransform(ToBt(s.box.position, s.box.rotation));
        world.addCollisionObject(&box);
        capsuleShape = MakeShape(s.capsule);
        capsule.setCollisionShape(capsuleShape.get());
        capsule.setWorldTransform(ToBt(s.capsule.position, s.capsule.rotation));
    }

    // The deepest point Bullet's contact test reports.
    btScalar Deepest() {
        struct Deep : btCollisionWorld::ContactResultCallback {
            btScalar deepest = 0;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                deepest = std::min(deepest, cp.getDistance());
                return 0;
            }
        } deep;
        world.contactTest(&capsule, deep);
        return deep.deepest;
    }

    struct Hit {
        btScalar fraction;
        btVector3 normal;
    };
    std::vector<Hit> Sweep(const btVector3& way) {
        struct All : btCollisionWorld::ConvexResultCallback {
            std::vector<Hit> hits;
            btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
                hits.push_back({r.m_hitFraction, r.m_hitNormalLocal});
                return m_closestHitFraction;
            }
        } all;
        btTransform from = capsule.getWorldTransform();
        btTransform to = from;
        to.setOrigin(from.getOrigin() + way);
        world.convexSweepTest(static_cast<const btConvexShape*>(capsuleShape.get()), from, to, all,
                              0);
        return all.hits;
    }
};

TEST(MoverScreens, ClearOnlyWhatBulletsTestsWouldNotReport) {
    Draw d;
    int contactsCleared = 0, contactsLeft = 0, walkedOn = 0, outOfReach = 0;
    for (int i = 0; i < 6000; ++i) {
        const Scene s = Next(d);
        Bare bare(s);
        SCOPED_TRACE(::testing::Message() << "case " << i);
        if (ContactClears(s.capsule, s.box)) {
            ++contactsCleared;
            EXPECT_GE(bare.Deepest(), kMoverPenetration);
        } else {
            ++contactsLeft;
        }
        if (s.way.length2() < 1e-12f) continue;
        const btVector3 dir = s.way.normalized();
        if (WalksOn(bare.box.getWorldTransform(), *bare.boxShape, s.capsule, s.way)) {
            ++walkedOn;
            for (const auto& hit : bare.Sweep(s.way))
                EXPECT_GE(hit.normal.dot(dir), kMoverParallel) << "fraction " << hit.fraction;
        }
        if (SweepClearsByDistance(SweptBox(s.capsule, s.way), s.box)) {
            ++outOfReach;
            EXPECT_TRUE(bare.Sweep(s.way).empty());
        }
    }
    // The draws reach both sides of every screen.
    EXPECT_GT(contactsCleared, 1000);
    EXPECT_GT(contactsLeft, 500);
    EXPECT_GT(walkedOn, 500);
    EXPECT_GT(outOfReach, 200);
}

TEST(MoverScreens, SweptBoxHoldsTheCapsuleAllAlongItsWay) {
    // Points of the capsule at both ends of the way and between lie inside the box.
    Draw d;
    for (int i = 0; i < 500; ++i) {
        const Scene s = Next(d);
        const WorldShape box = SweptBox(s.capsule, s.way);
        const Quat inverse = Quat::Inverse(box.rotation);
        for (float t : {0.0f, 0.37f, 1.0f}) {
            for (Vec3 offset :
                 {Vec3(0, kHalfSegment + kRadius, 0), Vec3(0, -kHalfSegment - kRadius, 0),
                  Vec3(kRadius, kHalfSegment, 0), Vec3(0, -kHalfSegment, -kRadius)}) {
                const Vec3 p = s.capsule.position + FromBt(s.way) * t + s.capsule.rotation * offset;
                const Vec3 local = inverse * (p - box.position);
                EXPECT_LE(std::fabs(local.x), box.halfExtents.x) << i;
                EXPECT_LE(std::fabs(local.y), box.halfExtents.y) << i;
                EXPECT_LE(std::fabs(local.z), box.halfExtents.z) << i;
            }
        }
    }
}

}  // namespace
}  // namespace vorla
