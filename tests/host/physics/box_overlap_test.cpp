#include "host/physics/box_overlap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "bare_bullet.h"
#include "host/physics/world.h"

namespace vorla {
namespace {

constexpr float kPi = 3.14159265f;
// Bullet's contact tests settle to within about this of the true distance; closer calls than
// this are left out of the comparison.
constexpr float kBand = 1e-3f;

using testing::BareWorld;
using testing::BoxShape;
using testing::CapsuleShape;
using testing::SphereShape;

// A bare Bullet world that answers the same question with contactPairTest, shaped the way the
// back end shapes its colliders, except that the boxes' collision margins are cut to a hair:
// Bullet's convex-convex test rounds a box's edges and corners by its margin (0.04 by
// default), and the comparison is about the exact shapes.
struct Oracle : BareWorld {
    bool Touches(Vec3 center, Vec3 half, Quat rotation, const WorldShape& shape) {
        std::unique_ptr<btBoxShape> box = MakeBox(half);
        std::unique_ptr<btConvexShape> other = MakeShape(shape);
        box->setMargin(std::min<btScalar>(box->getMargin(), 1e-4f));
        if (shape.kind == ShapeKind::Box)
            other->setMargin(std::min<btScalar>(other->getMargin(), 1e-4f));
        btCollisionObject a, b;
        a.setCollisionShape(box.get());
        a.setWorldTransform(ToBt(center, rotation));
        b.setCollisionShape(other.get());
        b.setWorldTransform(ToBt(shape.position, shape.rotation));
        Touch touch;
        world.contactPairTest(&a, &b, touch);
        return touch.touching;
    }
};

struct Case {
    Vec3 center;
    Vec3 half;
    Quat rotation;
    WorldShape shape;
};

// Seeded draws from the raw generator, so every standard library sees the same cases.
struct Draw {
    std::mt19937 rng{20240611u};
    float Uniform(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() >> 8) / static_cast<float>(1u << 24);
    }
    float Size(float lo, float hi) {
        // Now and then a flat side, as the back end gives flat boxes.
        return rng() % 8 == 0 ? 1e-4f : Uniform(lo, hi);
    }
    Vec3 Half() { return {Size(0.05f, 1.5f), Size(0.05f, 1.5f), Size(0.05f, 1.5f)}; }
    Quat Rotation() {
        // Now and then axis-aligned, where faces and edges meet exactly parallel.
        if (rng() % 6 == 0)
            return Quat::AngleAxis(90.0f * static_cast<float>(rng() % 4), {0, 1, 0});
        for (;;) {
            Quat q{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
            float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            if (n > 0.1f && n <= 1) return {q.x / n, q.y / n, q.z / n, q.w / n};
        }
    }
    Vec3 Near(float reach) {
        return {Uniform(-reach, reach), Uniform(-reach, reach), Uniform(-reach, reach)};
    }
    Case Next(ShapeKind kind) {
        Case c;
        c.half = Half();
        c.rotation = Rotation();
        switch (kind) {
            case ShapeKind::Box:
                c.shape = BoxShape({}, Half(), Rotation());
                break;
            case ShapeKind::Sphere:
                c.shape = SphereShape({}, Uniform(0.05f, 1.5f));
                break;
            case ShapeKind::Capsule:
                c.shape = CapsuleShape({}, Uniform(0.05f, 1), rng() % 8 == 0 ? 0 : Uniform(0, 1.5f),
                                       Rotation());
                break;
        }
        c.center = Near(2.0f);
        return c;
    }
};

struct Agreement {
    int compared = 0, touching = 0, skipped = 0, disagreed = 0;
};

Agreement Compare(ShapeKind kind, int count) {
    Oracle oracle;
    Draw draw;
    Agreement a;
    for (int i = 0; i < count; ++i) {
        Case c = draw.Next(kind);
        bool near = BoxTouches(c.center, c.half, c.rotation, c.shape, kTouch + kBand);
        bool deep = BoxTouches(c.center, c.half, c.rotation, c.shape, kTouch - kBand);
        if (near != deep) {
            ++a.skipped;
            continue;
        }
        bool ours = BoxTouches(c.center, c.half, c.rotation, c.shape, kTouch);
        EXPECT_EQ(ours, near) << "case " << i;
        bool theirs = oracle.Touches(c.center, c.half, c.rotation, c.shape);
        ++a.compared;
        a.touching += ours ? 1 : 0;
        if (ours != theirs) {
            ++a.disagreed;
            ADD_FAILURE() << "case " << i << ": ours " << ours << ", Bullet " << theirs;
        }
    }
    return a;
}

// Thousands of seeded cases of each kind against Bullet with sharp boxes: every case outside
// the close-call band must agree. The sample must hold plenty of both answers and few close
// calls, or agreement would prove little.
TEST(BoxOverlap, AgreesWithBullet) {
    constexpr int kCases = 4000;
    for (ShapeKind kind : {ShapeKind::Box, ShapeKind::Sphere, ShapeKind::Capsule}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Agreement a = Compare(kind, kCases);
        EXPECT_EQ(a.disagreed, 0);
        EXPECT_GT(a.touching, a.compared / 4);
        EXPECT_LT(a.touching, a.compared * 3 / 4);
        EXPECT_LT(a.skipped, kCases / 100);
    }
}

struct HandCase {
    const char* what;
    Vec3 center;
    Vec3 half;
    Quat rotation;
    WorldShape shape;
    bool touches;
    bool bulletToo = true;  // false: closer than Bullet's own tolerance
};

constexpr float kSqrtHalf = 0.70710678f;
constexpr float kThin = 1e-4f;

// Close calls either side of touching, 1e-3 apart or in, where a plausible shortcut would err.
const HandCase kHandCases[] = {
    {"face to face, flush",
     {1, 0, 0},
     {0.5f, 0.5f, 0.5f},
     {},
     BoxShape({}, {0.5f, 0.5f, 0.5f}),
     true},
    {"face to face, within touch",
     {1.000005f, 0, 0},
     {0.5f, 0.5f, 0.5f},
     {},
     BoxShape({}, {0.5f, 0.5f, 0.5f}),
     true,
     false},
    {"face to face, 3e-5 apart",
     {1.00003f, 0, 0},
     {0.5f, 0.5f, 0.5f},
     {},
     BoxShape({}, {0.5f, 0.5f, 0.5f}),
     false,
     false},
    // A bar along x stood on its edge, under a bar along z stood on its edge: only x cross z
    // (the world's y) separates them, no face normal of either does.
    {"crossed edges, 1e-3 apart",
     {0, 2 * kSqrtHalf + 1e-3f, 0},
     {0.5f, 0.5f, 2},
     Quat::AngleAxis(45, {0, 0, 1}),
     BoxShape({}, {2, 0.5f, 0.5f}, Quat::AngleAxis(45, {1, 0, 0})),
     false},
    {"crossed edges, 1e-3 in",
     {0, 2 * kSqrtHalf - 1e-3f, 0},
     {0.5f, 0.5f, 2},
     Quat::AngleAxis(45, {0, 0, 1}),
     BoxShape({}, {2, 0.5f, 0.5f}, Quat::AngleAxis(45, {1, 0, 0})),
     true},
    {"flat box resting on a capsule's cap",
     {0, 1.3f + kThin, 0},
     {1, kThin, 1},
     {},
     CapsuleShape({}, 0.3f, 1),
     true},
    {"flat box 1e-3 over a capsule's cap",
     {0, 1.3f + kThin + 1e-3f, 0},
     {1, kThin, 1},
     {},
     CapsuleShape({}, 0.3f, 1),
     false},
    {"flat box 1e-3 over a lying capsule",
     {0.9f, 0.3f + kThin + 1e-3f, 0},
     {0.5f, kThin, 0.5f},
     {},
     CapsuleShape({}, 0.3f, 1, Quat::AngleAxis(90, {0, 0, 1})),
     false},
    {"flat box 1e-3 into a lying capsule",
     {0.9f, 0.3f + kThin - 1e-3f, 0},
     {0.5f, kThin, 0.5f},
     {},
     CapsuleShape({}, 0.3f, 1, Quat::AngleAxis(90, {0, 0, 1})),
     true},
    // Both ends lie far outside: the middle of the segment is what touches.
    {"capsule through a box",
     {},
     {0.5f, 0.5f, 0.5f},
     {},
     CapsuleShape({}, 0.1f, 3, Quat::AngleAxis(90, {0, 0, 1})),
     true},
    {"capsule across a box, 1e-3 in",
     {},
     {0.5f, 0.5f, 0.5f},
     {},
     CapsuleShape({0, 0.599f, 0}, 0.1f, 3, Quat::AngleAxis(90, {0, 0, 1})),
     true},
    {"capsule across a box, 1e-3 above",
     {},
     {0.5f, 0.5f, 0.5f},
     {},
     CapsuleShape({0, 0.601f, 0}, 0.1f, 3, Quat::AngleAxis(90, {0, 0, 1})),
     false},
    {"capsule across a tilted box's edge, 1e-3 above",
     {},
     {0.5f, 0.5f, 0.5f},
     Quat::AngleAxis(45, {1, 0, 0}),
     CapsuleShape({0, kSqrtHalf + 0.101f, 0}, 0.1f, 3, Quat::AngleAxis(90, {0, 0, 1})),
     false},
    // Each axis on its own overlaps the sphere; the corner is 1e-3 too far.
    {"sphere just outside a corner",
     {},
     {0.5f, 0.5f, 0.5f},
     {},
     SphereShape(
         {0.5f + 0.201f / 1.7320508f, 0.5f + 0.201f / 1.7320508f, 0.5f + 0.201f / 1.7320508f},
         0.2f),
     false},
    {"sphere just inside a corner",
     {},
     {0.5f, 0.5f, 0.5f},
     {},
     SphereShape(
         {0.5f + 0.199f / 1.7320508f, 0.5f + 0.199f / 1.7320508f, 0.5f + 0.199f / 1.7320508f},
         0.2f),
     true},
    {"point box within a sphere", {0.299f, 0, 0}, {0, 0, 0}, {}, SphereShape({}, 0.3f), true},
    {"point box 1e-3 beyond a sphere", {0.301f, 0, 0}, {0, 0, 0}, {}, SphereShape({}, 0.3f), false},
};

TEST(BoxOverlap, HandMadeCases) {
    Oracle oracle;
    for (const HandCase& c : kHandCases) {
        EXPECT_EQ(BoxTouches(c.center, c.half, c.rotation, c.shape, kTouch), c.touches) << c.what;
        if (c.bulletToo) {
            EXPECT_EQ(oracle.Touches(c.center, c.half, c.rotation, c.shape), c.touches)
                << "Bullet: " << c.what;
        }
    }
}

TEST(BoxOverlap, NonFiniteInputTouchesNothing) {
    const float nan = std::nanf("");
    EXPECT_FALSE(BoxTouches({nan, 0, 0}, {1, 1, 1}, {}, BoxShape({}, {1, 1, 1}), kTouch));
    EXPECT_FALSE(BoxTouches({}, {1, 1, 1}, {}, SphereShape({0, nan, 0}, 1), kTouch));
    EXPECT_FALSE(BoxTouches({}, {1, 1, 1}, {}, CapsuleShape({}, 1, nan), kTouch));
    EXPECT_FALSE(BoxTouches({}, {1, 1, 1}, {nan, 0, 0, 1}, CapsuleShape({}, 1, 1), kTouch));
}

// The box check's bounds are worked out without a Bullet shape; a candidate gained or lost
// at the edge would change which colliders a check looks at, so they must be Bullet's to the
// bit, for boxes thinner than the margin, between one and ten margins and thick, far out.
TEST(QueryBoxBounds, SameBitsAsBulletsBoxShape) {
    Draw draw;
    const float sides[] = {1e-4f, 0.01f, 0.039f, 0.04f, 0.2f, 0.4f, 0.41f, 3.0f, 40.0f};
    auto side = [&] { return draw.rng() % 3 == 0 ? sides[draw.rng() % 9] : draw.Size(0, 5); };
    for (int i = 0; i < 4000; ++i) {
        const btVector3 half = BoxHalfExtents({side(), side(), side()});
        const Vec3 far = i % 2 == 0 ? Vec3{1000, -3, 750} : Vec3{};
        const btTransform placed = ToBt(far + draw.Near(20), draw.Rotation());
        btBoxShape box(half);
        btVector3 lo, hi, ourLo, ourHi;
        box.getAabb(placed, lo, hi);
        QueryBoxBounds(half, placed, ourLo, ourHi);
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(std::bit_cast<uint32_t>(ourLo[k]), std::bit_cast<uint32_t>(lo[k]))
                << "case " << i << " axis " << k;
            ASSERT_EQ(std::bit_cast<uint32_t>(ourHi[k]), std::bit_cast<uint32_t>(hi[k]))
                << "case " << i << " axis " << k;
        }
    }
}

// Spheres and capsules against each other (trigger contacts), held against Bullet, which is
// exact for round shapes; a box on either side goes the way of BoxTouches.
TEST(ShapesTouch, RoundShapesAgreeWithBulletAndBoxesGoEitherWay) {
    Draw draw;
    BareWorld bare;
    btCollisionWorld& world = bare.world;
    auto round = [&] {
        return draw.rng() % 2 == 0
                   ? SphereShape(draw.Near(1.5f), draw.Uniform(0.05f, 1))
                   : CapsuleShape(draw.Near(1.5f), draw.Uniform(0.05f, 1),
                                  draw.rng() % 8 == 0 ? 0 : draw.Uniform(0, 1.5f), draw.Rotation());
    };
    int compared = 0, touching = 0, disagreed = 0;
    for (int i = 0; i < 3000; ++i) {
        WorldShape a = round();
        WorldShape b = round();
        bool nearCall = ShapesTouch(a, b, kTouch + kBand) != ShapesTouch(a, b, kTouch - kBand);
        if (nearCall) continue;
        std::unique_ptr<btConvexShape> sa = MakeShape(a), sb = MakeShape(b);
        btCollisionObject oa, ob;
        oa.setCollisionShape(sa.get());
        oa.setWorldTransform(ToBt(a.position, a.rotation));
        ob.setCollisionShape(sb.get());
        ob.setWorldTransform(ToBt(b.position, b.rotation));
        Touch touch;
        world.contactPairTest(&oa, &ob, touch);
        bool ours = ShapesTouch(a, b, kTouch);
        ++compared;
        touching += ours ? 1 : 0;
        disagreed += ours != touch.touching ? 1 : 0;
    }
    EXPECT_EQ(disagreed, 0);
    EXPECT_GT(compared, 2900);
    EXPECT_GT(touching, compared / 5);
    EXPECT_LT(touching, compared * 4 / 5);

    const WorldShape box = BoxShape({0, 0, 0}, {1, 1, 1});
    const WorldShape ball = SphereShape({1.5f, 0, 0}, 0.6f);
    EXPECT_TRUE(ShapesTouch(box, ball, kTouch));
    EXPECT_TRUE(ShapesTouch(ball, box, kTouch));
    EXPECT_FALSE(ShapesTouch(box, SphereShape({1.7f, 0, 0}, 0.6f), kTouch));
    // Two capsules crossed like an X, a hair apart and just touching.
    const Quat lying = Quat::AngleAxis(90, {0, 0, 1});
    EXPECT_FALSE(ShapesTouch(CapsuleShape({0, 0, 0}, 0.5f, 1),
                             CapsuleShape({0, 0, 1.001f}, 0.5f, 1, lying), kTouch));
    EXPECT_TRUE(ShapesTouch(CapsuleShape({0, 0, 0}, 0.5f, 1),
                            CapsuleShape({0, 0, 0.999f}, 0.5f, 1, lying), kTouch));
}

}  // namespace
}  // namespace vorla
