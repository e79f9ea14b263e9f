#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/engine.h"
#include "host/physics/physics_fixture.h"

namespace vorla {
namespace {

using testing::PhysicsWorld;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kEnemy = 1;

// A 10 x 10 room with one wall across its middle, a hider beyond the wall and a coin trigger
// in front of it. Rays along y = 1, z = 0 from x = -4 meet, in order: the coin (1.7 away),
// the wall (3.9), the hider (6.5) and the east border (9).
class RoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.Box("North", {0, 1, 5.1f}, {10.4f, 2, 0.2f});
        w.Box("South", {0, 1, -5.1f}, {10.4f, 2, 0.2f});
        w.Box("East", {5.1f, 1, 0}, {0.2f, 2, 10.4f});
        w.Box("West", {-5.1f, 1, 0}, {0.2f, 2, 10.4f});
        wall = w.Box("Wall", {0, 1, 0}, {0.2f, 2, 6});
        hider = w.Capsule("Hider", {3, 1, 0}, kEnemy);
        coin = w.Sphere("Coin", {-2, 1, 0}, 0.3f, 0, /*trigger=*/true);
    }
    Collider* First(Vec3 from, Vec3 to, LayerMask mask,
                    QueryTriggers triggers = QueryTriggers::Collide) {
        RaycastHit hit;
        return w.P().Linecast(from, to, &hit, mask, triggers) ? hit.collider : nullptr;
    }
    std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits)
            out.push_back(h.collider->Object().name);
        return out;
    }
    std::vector<std::string> Names(const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (const auto* c : cs)
            out.push_back(c->Object().name);
        return out;
    }

    PhysicsWorld w;
    BoxCollider* wall = nullptr;
    CapsuleCollider* hider = nullptr;
    SphereCollider* coin = nullptr;
    const Vec3 west{-4, 1, 0};
    const Vec3 east{4, 1, 0};
};

TEST_F(RoomTest, LayersByName) {
    EXPECT_EQ(w.P().NameToLayer("Default"), 0);
    EXPECT_EQ(w.P().NameToLayer("Enemy"), 1);
    EXPECT_EQ(w.P().NameToLayer("Nope"), -1);
    EXPECT_EQ(w.P().GetMask({"Default", "Enemy"}), 3u);
    EXPECT_EQ(w.P().GetMask({"Player", "Nope"}), 4u);
    EXPECT_EQ(w.P().GetMask({}), 0u);
}

TEST_F(RoomTest, LinecastFindsTheFirstHitUnderItsMask) {
    struct Case {
        LayerMask mask;
        QueryTriggers triggers;
        Collider* expected;
        float distance;
    };
    LayerMask def = w.P().GetMask({"Default"});
    LayerMask enemy = w.P().GetMask({"Enemy"});
    for (const Case& c : {Case{kAllLayers, QueryTriggers::Collide, coin, 1.7f},
                          Case{kAllLayers, QueryTriggers::Ignore, wall, 3.9f},
                          Case{def, QueryTriggers::Ignore, wall, 3.9f},
                          Case{enemy, QueryTriggers::Collide, hider, 6.5f},  // through the wall
                          Case{0, QueryTriggers::Collide, nullptr, 0}}) {
        RaycastHit hit;
        bool found = w.P().Linecast(west, east, &hit, c.mask, c.triggers);
        EXPECT_EQ(found, c.expected != nullptr);
        EXPECT_EQ(hit.collider, c.expected);
        if (c.expected == nullptr) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3);
        EXPECT_NEAR(hit.point.x, west.x + c.distance, 1e-3);
        EXPECT_NEAR(hit.normal.x, -1, 1e-3);
    }
    // The line ends where it ends.
    EXPECT_EQ(First(west, {-0.5f, 1, 0}, kAllLayers, QueryTriggers::Ignore), nullptr);
    EXPECT_TRUE(w.P().Linecast(west, east, nullptr));
}

TEST_F(RoomTest, RaycastTakesAnyDirectionLengthAndAnInfiniteReach) {
    RaycastHit hit;
    ASSERT_TRUE(w.P().Raycast(west, {2, 0, 0}, 100, &hit, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider, wall);
    EXPECT_NEAR(hit.distance, 3.9f, 1e-3);
    EXPECT_FALSE(w.P().Raycast(west, {1, 0, 0}, 3.8f, &hit, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider, nullptr);  // no stale hit left behind

    ASSERT_TRUE(w.P().Raycast({0, 1, 4}, {0, 0, 1}, kInf, &hit));
    EXPECT_EQ(hit.collider->Object().name, "North");
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3);
    // Nothing up there, however far.
    EXPECT_FALSE(w.P().Raycast({0, 1, 0.5f}, {0, 1, 0}, kInf, &hit));
}

TEST_F(RoomTest, RaycastAllListsEveryHitNearestFirst) {
    auto hits = w.P().RaycastAll(west, {1, 0, 0}, 20);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"Coin", "Wall", "Hider", "East"}));
    std::vector<float> expected{1.7f, 3.9f, 6.5f, 9.0f};
    for (size_t i = 0; i < hits.size() && i < expected.size(); ++i) {
        EXPECT_NEAR(hits[i].distance, expected[i], 1e-3) << i;
    }
    EXPECT_EQ(Names(w.P().RaycastAll(west, {1, 0, 0}, 5, kAllLayers, QueryTriggers::Ignore)),
              (std::vector<std::string>{"Wall"}));
    EXPECT_EQ(Names(w.P().RaycastAll(west, {1, 0, 0}, 20, w.P().GetMask({"Enemy"}))),
              (std::vector<std::string>{"Hider"}));
    // From inside a collider, that collider is not seen.
    EXPECT_EQ(Names(w.P().RaycastAll({3, 1, 0}, {1, 0, 0}, 20)),
              (std::vector<std::string>{"East"}));

    // Equal distances come in registration order, whatever Bullet's tree does.
    w.Box("Twin1", {-3, 1, 3}, {1, 1, 1});
    w.Box("Twin2", {-3, 1, 3}, {1, 1, 1});
    EXPECT_EQ(Names(w.P().RaycastAll({-4.5f, 1, 3}, {1, 0, 0}, 2)),
              (std::vector<std::string>{"Twin1", "Twin2"}));
}

TEST_F(RoomTest, BoxCheckAndOverlapAgree) {
    const Quat none;
    struct Case {
        Vec3 center, half;
        Quat rotation;
        LayerMask mask;
        QueryTriggers triggers;
        std::vector<std::string> expected;
    };
    LayerMask enemy = w.P().GetMask({"Enemy"});
    for (const Case& c : {
             Case{
                 {0, 1, 0}, {0.5f, 0.5f, 0.5f}, none, kAllLayers, QueryTriggers::Collide, {"Wall"}},
             Case{{-3, 1, 3}, {0.4f, 0.4f, 0.4f}, none, kAllLayers, QueryTriggers::Collide, {}},
             // Registration order, not distance or Bullet's order.
             Case{{0, 1, 0},
                  {4, 0.5f, 1},
                  none,
                  kAllLayers,
                  QueryTriggers::Collide,
                  {"Wall", "Hider", "Coin"}},
             Case{{0, 1, 0},
                  {4, 0.5f, 1},
                  none,
                  kAllLayers,
                  QueryTriggers::Ignore,
                  {"Wall", "Hider"}},
             Case{{0, 1, 0}, {4, 0.5f, 1}, none, enemy, QueryTriggers::Collide, {"Hider"}},
             // A flat rectangle, as the vision cone uses.
             Case{{0, 1, 0}, {1, 0, 1}, none, kAllLayers, QueryTriggers::Collide, {"Wall"}},
             // A thin box beside the wall reaches it only once turned across.
             Case{{0.5f, 1, 0}, {0.05f, 0.1f, 0.5f}, none, kAllLayers, QueryTriggers::Collide, {}},
             Case{{0.5f, 1, 0},
                  {0.05f, 0.1f, 0.5f},
                  Quat::Euler(0, 90, 0),
                  kAllLayers,
                  QueryTriggers::Collide,
                  {"Wall"}},
         }) {
        EXPECT_EQ(Names(w.P().OverlapBox(c.center, c.half, c.rotation, c.mask, c.triggers)),
                  c.expected);
        EXPECT_EQ(w.P().CheckBox(c.center, c.half, c.rotation, c.mask, c.triggers),
                  !c.expected.empty());
    }
}

TEST_F(RoomTest, DegenerateInputFindsNothing) {
    RaycastHit hit;
    hit.collider = wall;
    const Vec3 x{1, 0, 0};
    EXPECT_FALSE(w.P().Raycast(west, {0, 0, 0}, 10, &hit));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_FALSE(w.P().Raycast(west, {kNaN, 0, 0}, 10, &hit));
    EXPECT_FALSE(w.P().Raycast({kNaN, 1, 0}, x, 10, &hit));
    EXPECT_FALSE(w.P().Raycast({kInf, 1, 0}, x, 10, &hit));
    for (float d : {0.0f, -1.0f, kNaN})
        EXPECT_FALSE(w.P().Raycast(west, x, d, &hit)) << d;
    EXPECT_FALSE(w.P().Linecast(west, west, &hit));
    EXPECT_FALSE(w.P().Linecast(west, {kNaN, 0, 0}, &hit));
    EXPECT_TRUE(w.P().RaycastAll(west, {0, 0, 0}, 10).empty());
    EXPECT_TRUE(w.P().RaycastAll(west, x, kNaN).empty());

    const Vec3 at{0, 1, 0};
    for (Vec3 half : {Vec3{0, 0, 0}, Vec3{-1, 1, 1}, Vec3{kNaN, 1, 1}, Vec3{kInf, 1, 1}}) {
        EXPECT_FALSE(w.P().CheckBox(at, half, Quat()));
        EXPECT_TRUE(w.P().OverlapBox(at, half, Quat()).empty());
    }
    EXPECT_FALSE(w.P().CheckBox({kNaN, 1, 0}, {1, 1, 1}, Quat()));
    EXPECT_FALSE(w.P().CheckBox(at, {1, 1, 1}, Quat(kNaN, 0, 0, 1)));
    // The zero quaternion reads as no rotation.
    EXPECT_TRUE(w.P().CheckBox(at, {1, 1, 1}, Quat(0, 0, 0, 0)));
}

TEST_F(RoomTest, OnlyEnabledCollidersOnActiveObjectsTakePart) {
    auto wallIsSeen = [&] { return First(west, east, kAllLayers, QueryTriggers::Ignore) == wall; };
    ASSERT_TRUE(wallIsSeen());
    wall->Object().SetActive(false);
    EXPECT_FALSE(wallIsSeen());
    EXPECT_FALSE(w.P().CheckBox({0, 1, 0}, {0.5f, 0.5f, 0.5f}, Quat()));
    wall->Object().SetActive(true);
    EXPECT_TRUE(wallIsSeen());
    wall->enabled = false;
    EXPECT_FALSE(wallIsSeen());
    wall->enabled = true;
    EXPECT_TRUE(wallIsSeen());
    // A destroyed object is gone at once, though it is freed only at the frame's end.
    w.f.rt->Destroy(&wall->Object());
    EXPECT_EQ(First(west, east, kAllLayers, QueryTriggers::Ignore), hider);
}

// Queries see objects where they are now, with no frame in between.
TEST_F(RoomTest, QueriesFollowTheirObjectsAtOnce) {
    SceneObject* cart = w.Object("Cart", {0, 1, 4});
    SceneObject* crate = w.Object("Crate", {1, 0, 0});
    crate->SetParent(cart, /*keepWorld=*/false);
    crate->AddComponent<BoxCollider>();
    const Vec3 from{-4, 1, 4};
    auto distance = [&] {
        RaycastHit hit;
        return w.P().Raycast(from, {1, 0, 0}, 20, &hit) ? hit.distance : -1.0f;
    };
    EXPECT_NEAR(distance(), 4.5f, 1e-3);
    cart->SetLocalPosition(cart->LocalPosition() + Vec3(1, 0, 0));  // the parent moves the child
    EXPECT_NEAR(distance(), 5.5f, 1e-3);
    cart->SetLocalRotation(Quat::Euler(0, 180, 0));  // the crate swings to x = 0
    EXPECT_NEAR(distance(), 3.5f, 1e-3);
    cart->SetLocalScale({2, 2, 2});  // crate at x = -1, two wide
    EXPECT_NEAR(distance(), 2.0f, 1e-3);
    crate->GetComponent<BoxCollider>()->size = {2, 1, 1};  // its own shape
    EXPECT_NEAR(distance(), 1.0f, 1e-3);

    LayerMask enemy = w.P().GetMask({"Enemy"});
    hider->Object().SetPosition({-1, 1, 0});
    EXPECT_EQ(First(west, east, enemy), hider);
    hider->Object().layer = 0;
    EXPECT_EQ(First(west, east, enemy), nullptr);
}

// A collider kind whose shape comes from a field of its own that nothing watches.
class PlankCollider : public Collider {
public:
    float length = 1;
    ShapeParams Params() const override {
        return {ShapeKind::Box, center, {length, 1, 1}, isTrigger};
    }
};

// Someone else watching an object's moves, as a second world would.
struct MoveCounter final : MoveWatcher {
    int moves = 0;
    void ObjectMoved(SceneObject&) override { ++moves; }
    void ObjectGone(SceneObject&) override {}
};

// The world looks again only at what objects report moving and at what tracked fields
// changed: every way a collider's place can change must still reach the next query, through
// parents gained and left, chains deeper than it keeps, objects watched by someone else and
// shapes it cannot watch.
TEST_F(RoomTest, QueriesSeeEveryChangeSinceTheLastOne) {
    const Vec3 from{-4, 1, 4};
    auto distance = [&] {
        RaycastHit hit;
        return w.P().Raycast(from, {1, 0, 0}, 20, &hit) ? hit.distance : -1.0f;
    };
    SceneObject* oldCart = w.Object("OldCart", {0, 0, 0});
    SceneObject* newCart = w.Object("NewCart", {0, 0, 0});
    SceneObject* crate = w.Object("Crate", {1, 1, 4});
    crate->SetParent(oldCart, /*keepWorld=*/false);
    auto* box = crate->AddComponent<BoxCollider>();
    EXPECT_NEAR(distance(), 4.5f, 1e-3);
    crate->SetParent(newCart, /*keepWorld=*/false);
    EXPECT_NEAR(distance(), 4.5f, 1e-3);
    oldCart->SetLocalPosition({-3, 0, 0});  // no longer its parent
    EXPECT_NEAR(distance(), 4.5f, 1e-3);
    newCart->SetLocalPosition({1, 0, 0});
    EXPECT_NEAR(distance(), 5.5f, 1e-3);
    // The old parent goes while the crate is off and is moved away from it again.
    box->enabled = false;
    EXPECT_NEAR(distance(), 9.0f, 1e-3);  // the east border
    crate->SetParent(oldCart, /*keepWorld=*/false);
    crate->SetParent(newCart, /*keepWorld=*/false);
    w.f.rt->Destroy(oldCart);
    w.f.Frames(1);
    box->enabled = true;
    EXPECT_NEAR(distance(), 5.5f, 1e-3);
    // Tracked fields, assigned and stepped.
    box->center += Vec3(-1, 0, 0);
    EXPECT_NEAR(distance(), 4.5f, 1e-3);
    box->size = {3, 1, 1};
    EXPECT_NEAR(distance(), 3.5f, 1e-3);
    crate->layer = kEnemy;
    RaycastHit hit;
    ASSERT_TRUE(w.P().Raycast(from, {1, 0, 0}, 20, &hit, w.P().GetMask({"Default"})));
    EXPECT_NE(hit.collider, box);
    box->isTrigger = true;
    ASSERT_TRUE(w.P().Raycast(from, {1, 0, 0}, 20, &hit, kAllLayers, QueryTriggers::Ignore));
    EXPECT_NE(hit.collider, box);
    EXPECT_NEAR(distance(), 3.5f, 1e-3);
    crate->SetActive(false);

    // Seven levels up: deeper than the world keeps, so it looks at it in every query.
    SceneObject* top = w.Object("Top", {0, 0, 0});
    SceneObject* at = top;
    for (int i = 0; i < 6; ++i) {
        SceneObject* next = w.Object("Level" + std::to_string(i), {0, 0, 0});
        next->SetParent(at, /*keepWorld=*/false);
        at = next;
    }
    SceneObject* deep = w.Object("Deep", {1, 1, -4});
    deep->SetParent(at, /*keepWorld=*/false);
    deep->AddComponent<SphereCollider>();
    const Vec3 low{-4, 1, -4};
    auto deepDistance = [&] {
        RaycastHit h;
        return w.P().Raycast(low, {1, 0, 0}, 20, &h) ? h.distance : -1.0f;
    };
    EXPECT_NEAR(deepDistance(), 4.5f, 1e-3);
    top->SetLocalPosition({2, 0, 0});
    EXPECT_NEAR(deepDistance(), 6.5f, 1e-3);
    top->SetActive(false);

    // An object someone else watches keeps its watcher, and its collider still follows it.
    SceneObject* watched = w.Object("Watched", {1, 1, 4});
    MoveCounter counter;
    watched->SetMoveWatcher(&counter);
    watched->AddComponent<SphereCollider>();
    const Vec3 mid{-4, 1, 4};
    EXPECT_TRUE(w.P().Raycast(mid, {1, 0, 0}, 20, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
    watched->SetLocalPosition({2, 1, 4});
    EXPECT_TRUE(w.P().Raycast(mid, {1, 0, 0}, 20, &hit));
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3);
    EXPECT_EQ(counter.moves, 1);
    EXPECT_EQ(watched->GetMoveWatcher(), &counter);
    watched->SetActive(false);

    // A shape from a field nothing tracks is compared in every query.
    auto* plank = w.Object("Plank", {1, 1, -4})->AddComponent<PlankCollider>();
    const Vec3 south{-4, 1, -4};
    EXPECT_TRUE(w.P().Raycast(south, {1, 0, 0}, 20, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
    plank->length = 3;
    EXPECT_TRUE(w.P().Raycast(south, {1, 0, 0}, 20, &hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3);
    watched->SetMoveWatcher(nullptr);
}

// A mask that picks out a few colliders is answered by looking at them one by one, a crowded
// one through Bullet's tree, and a fan of lines as one query: all must answer alike. The same
// queries run before and after sixty far-off crates crowd every layer.
TEST_F(RoomTest, FewOrManyCollidersAndFansAnswerAlike) {
    struct Answers {
        std::vector<std::string> lines;
        std::vector<std::string> all;
        std::vector<std::string> boxes;
        bool operator==(const Answers&) const = default;
    };
    const Vec3 eye{-4, 1, -1};
    const std::vector<Vec3> ends{{4, 1, 0}, {4, 1, -3}, {-2, 1, 0}, {3, 1, 0.2f}, {-4, 1, -1}};
    auto ask = [&] {
        Answers a;
        for (LayerMask mask : {kAllLayers, w.P().GetMask({"Enemy"}), w.P().GetMask({"Default"})}) {
            std::vector<RaycastHit> fan(ends.size());
            w.P().LinecastFan(eye, ends, fan, mask);
            for (size_t i = 0; i < ends.size(); ++i) {
                RaycastHit one;
                bool found = w.P().Linecast(eye, ends[i], &one, mask);
                EXPECT_EQ(found, fan[i].collider != nullptr) << i;
                EXPECT_EQ(one.collider, fan[i].collider) << i;
                EXPECT_EQ(one.distance, fan[i].distance) << i;
                a.lines.push_back(
                    found ? one.collider->Object().name + " " + std::to_string(one.distance) : "-");
            }
            for (const auto& h : w.P().RaycastAll(eye, {1, 0, 0.1f}, 20, mask))
                a.all.push_back(h.collider->Object().name);
            for (auto* c :
                 w.P().OverlapBox({2, 1, 0}, {1.2f, 0.5f, 1}, Quat::Euler(0, 30, 0), mask))
                a.boxes.push_back(c->Object().name);
            a.boxes.push_back(w.P().CheckBox({3, 1, 0}, {0.1f, 0.1f, 0.1f}, Quat(), mask) ? "y"
                                                                                          : "n");
        }
        return a;
    };
    const Answers few = ask();
    for (int i = 0; i < 60; ++i) {
        w.Box("Far" + std::to_string(i), {100.0f + 3 * i, 1, 100}, {1, 1, 1},
              i % 2 == 0 ? 0 : kEnemy);
    }
    EXPECT_EQ(ask(), few);
    // All layers, then the hiders', then the walls'.
    EXPECT_EQ(few.all,
              (std::vector<std::string>{"Wall", "Hider", "East", "Hider", "Wall", "East"}));
}

TEST(ColliderBounds, FollowRotationScaleAndCenter) {
    PhysicsWorld w;
    struct Case {
        Quat rotation;
        Vec3 scale;
        Vec3 center, extents;
        bool faceWest = true;  // a face, not an edge, is westmost
    };
    const float r = (2.0f + 0.5f) / std::sqrt(2.0f);
    // A 2 x 1 x 1 box centred 1 along x of an object at (10, 0, 0).
    for (const Case& c : {
             Case{Quat(), {1, 1, 1}, {11, 0, 0}, {1, 0.5f, 0.5f}},
             Case{Quat(), {2, 1, 1}, {12, 0, 0}, {2, 0.5f, 0.5f}},
             Case{Quat::Euler(0, 90, 0), {2, 1, 1}, {10, 0, -2}, {0.5f, 0.5f, 2}},
             Case{Quat::Euler(0, 45, 0),
                  {2, 1, 1},
                  {10 + std::sqrt(2.0f), 0, -std::sqrt(2.0f)},
                  {r, 0.5f, r},
                  false},
             Case{Quat(), {-1, 1, 1}, {9, 0, 0}, {1, 0.5f, 0.5f}},  // mirrored, not inside out
         }) {
        BoxCollider* box = w.Box("Box", {10, 0, 0}, {2, 1, 1});
        box->center = {1, 0, 0};
        box->Object().SetLocalRotation(c.rotation);
        box->Object().SetLocalScale(c.scale);
        Bounds b = box->GetBounds();
        for (int i = 0; i < 3; ++i) {
            const float* got = &b.center.x;
            const float* want = &c.center.x;
            EXPECT_NEAR(got[i], want[i], 1e-4) << "center " << i;
            got = &b.extents.x;
            want = &c.extents.x;
            EXPECT_NEAR(got[i], want[i], 1e-4) << "extents " << i;
        }
        // Queries use the same placement: the box's west face is where the bounds say.
        RaycastHit hit;
        ASSERT_TRUE(w.P().Raycast({0, 0, b.center.z}, {1, 0, 0}, 50, &hit));
        if (c.faceWest) {
            EXPECT_NEAR(hit.point.x, b.Min().x, 1e-3);
        }
        w.f.rt->Destroy(&box->Object());
    }
    // A capsule scales its radius by x and z, its length by y.
    CapsuleCollider* cap = w.Capsule("Cap", {0, 0, 0});
    cap->Object().SetLocalScale({2, 3, 1});
    Bounds b = cap->GetBounds();
    EXPECT_NEAR(b.extents.x, 1, 1e-5);
    EXPECT_NEAR(b.extents.y, 3, 1e-5);
    EXPECT_TRUE(b.Contains({0, 2.9f, 0}));
    EXPECT_FALSE(b.Contains({0, 3.1f, 0}));
}

TEST(PhysicsContent, CollidersComeFromContentFiles) {
    testing::RuntimeFixture f;
    RegisterPhysicsComponents(f.registry);
    f.Make({{"S", R"({"objects": [
        {"name": "Gate", "position": [0, 0, 5], "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "center": [0, 1, 0],
                                               "size": [4, 2, 0.5]}}]},
        {"name": "Ball", "components": [{"type": "SphereCollider", "fields": {"radius": 2}}]},
        {"name": "Pole", "components": [
            {"type": "CapsuleCollider", "fields": {"radius": 0.25, "height": 3}}]},
        {"name": "Walker", "components": [
            {"type": "CharacterMover", "fields": {"radius": 0.4, "height": 1.8,
                                                  "center": [0, 0.9, 0], "skinWidth": 0.05}}]}
    ]})"}});
    auto physics = InstallPhysics(*f.rt, f.content->Settings());
    f.Frames(1);

    auto* gate = f.rt->FindFirst<BoxCollider>();
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->isTrigger);
    EXPECT_EQ(gate->size, Vec3(4, 2, 0.5f));
    EXPECT_EQ(f.rt->FindFirst<SphereCollider>()->radius, 2);
    EXPECT_EQ(f.rt->FindFirst<CapsuleCollider>()->height, 3);
    auto* walker = f.rt->FindFirst<CharacterMover>();
    EXPECT_EQ(walker->radius, 0.4f);
    EXPECT_EQ(walker->height, 1.8f);
    EXPECT_EQ(walker->center, Vec3(0, 0.9f, 0));
    EXPECT_EQ(walker->skinWidth, 0.05f);

    RaycastHit hit;
    ASSERT_TRUE(physics->Linecast({0, 1.5f, 10}, {0, 1.5f, 0}, &hit));
    EXPECT_EQ(hit.collider, gate);
    EXPECT_NEAR(hit.point.z, 5.25f, 1e-3);
}

TEST(PhysicsLifetime, EitherSideMayGoFirst) {
    for (bool physicsFirst : {true, false}) {
        PhysicsWorld w;
        w.Box("Pad", {0, 0, 0}, {2, 2, 2}, 0, /*trigger=*/true);
        w.Listen(&w.Box("Crate", {0, 0, 0}, {1, 1, 1})->Object());
        w.f.Frames(2);
        ASSERT_EQ(w.Count("Crate begin Pad"), 1);
        if (physicsFirst) {
            w.physics.reset();
            EXPECT_EQ(Engine::Get().Installed<Physics>(), nullptr);
            w.f.Frames(1);  // the frame steps are gone with it
            w.Box("Late", {0, 0, 0}, {1, 1, 1});
        }
        w.f.rt.reset();
        w.physics.reset();
        EXPECT_EQ(w.Count("Crate end Pad"), 0);
    }
}

}  // namespace
}  // namespace vorla
