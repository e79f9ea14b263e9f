#include <gtest/gtest.h>

#include <limits>

#include "host/physics/physics_fixture.h"

namespace vorla {
namespace {

using testing::PhysicsWorld;

// A corridor two wide along +x, closed at x = 10. The mover's capsule (radius 0.5) stands on
// the floor at the origin.
class CorridorTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.Box("NorthWall", {5, 1, 1.1f}, {12, 2, 0.2f});
        w.Box("SouthWall", {5, 1, -1.1f}, {12, 2, 0.2f});
        w.Box("EndWall", {10.05f, 1, 0}, {0.1f, 2, 2.4f});
        mover = w.Object("Player", {0, 0, 0}, w.P().NameToLayer("Player"))
                    ->AddComponent<CharacterMover>();
    }
    Vec3 At() const { return mover->Object().Position(); }

    PhysicsWorld w;
    CharacterMover* mover = nullptr;
};

TEST_F(CorridorTest, MovesFreelyAndIsAColliderItself) {
    mover->Move({3, 0, 0});
    EXPECT_EQ(At(), Vec3(3, 0, 0));
    RaycastHit hit;
    ASSERT_TRUE(w.P().Raycast({0, 1, 0}, {1, 0, 0}, 20, &hit, w.P().GetMask({"Player"})));
    EXPECT_EQ(hit.collider, mover);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3);
}

TEST_F(CorridorTest, SlidesAlongAWallAndStaysOutOfIt) {
    mover->Object().SetLocalPosition({3, 0, 0});
    mover->Move({2, 0, 2});
    // Stopped a skin short of the north wall's face at z = 1, with the rest of the step
    // carried along the wall.
    EXPECT_NEAR(At().x, 5, 0.01);
    EXPECT_LT(At().z, 0.5f);
    EXPECT_GT(At().z, 0.45f);
    EXPECT_NEAR(At().y, 0, 1e-4);
    // Pressing on into the wall frame after frame gets no further into it.
    for (int i = 0; i < 100; ++i)
        mover->Move({0.01f, 0, 0.3f});
    EXPECT_LT(At().z, 0.5f);
    EXPECT_NEAR(At().x, 6, 0.01);
    // Into the corner: both walls hold.
    mover->Move({50, 0, 50});
    EXPECT_LT(At().x, 9.5f);
    EXPECT_GT(At().x, 9.4f);
    EXPECT_LT(At().z, 0.5f);
}

TEST(CharacterMover, NeverTunnelsThroughAWall) {
    struct Case {
        float thickness;
        Vec3 displacement;
    };
    for (const Case& c : {Case{0.2f, {10, 0, 0}}, Case{0.02f, {1000, 0, 0}},
                          Case{0.02f, {1e5f, 0, 0}}, Case{0.05f, {300, 0, 7}}}) {
        PhysicsWorld w;
        w.Box("Wall", {5 + c.thickness / 2, 1, 0}, {c.thickness, 2, 100});
        auto* mover = w.Object("Player", {0, 0, 0})->AddComponent<CharacterMover>();
        mover->Move(c.displacement);
        float x = mover->Object().Position().x;
        EXPECT_LT(x, 4.5f) << c.thickness << " " << c.displacement.x;
        EXPECT_GT(x, 4.4f) << c.thickness << " " << c.displacement.x;
    }
}

TEST_F(CorridorTest, WalksThroughTriggersAndTouchesThem) {
    SphereCollider* coin = w.Sphere("Coin", {2, 1, 0}, 0.3f, 0, /*trigger=*/true);
    w.Listen(&coin->Object());
    w.Listen(&mover->Object());
    // Half a unit a frame: touching from x = 1.5 to 2.5. The player registered first, so it
    // hears first.
    for (int i = 0; i < 8; ++i) {
        mover->Move({0.5f, 0, 0});
        w.f.Frames(1);
    }
    EXPECT_EQ(At().x, 4);  // a trigger does not stop it
    EXPECT_EQ(w.log,
              (std::vector<std::string>{"Player begin Coin", "Coin begin Player",
                                        "Player stay Coin", "Coin stay Player", "Player stay Coin",
                                        "Coin stay Player", "Player end Coin", "Coin end Player"}));

    // One long stride over a second coin still touches it, for one step.
    w.log.clear();
    w.Sphere("Coin2", {6, 1, 0}, 0.3f, 0, /*trigger=*/true);
    mover->Move({4, 0, 0});
    EXPECT_EQ(At().x, 8);
    w.f.Frames(2);
    EXPECT_EQ(w.log, (std::vector<std::string>{"Player begin Coin2", "Player end Coin2"}));
}

TEST_F(CorridorTest, ItsOwnCollidersDoNotBlockIt) {
    mover->Object().AddComponent<BoxCollider>()->size = {3, 3, 3};
    SceneObject* cone = w.Object("Cone", {0, 1, 1});
    cone->SetParent(&mover->Object(), false);
    cone->AddComponent<BoxCollider>()->size = {1, 1, 1};
    mover->Move({2, 0, 0});
    EXPECT_EQ(At(), Vec3(2, 0, 0));
}

TEST_F(CorridorTest, StepsOutOfAWallItStartsIn) {
    mover->Object().SetLocalPosition({1, 0, -0.7f});  // 0.2 into the south wall
    mover->Move({1, 0, 0});
    EXPECT_NEAR(At().x, 2, 1e-3);
    EXPECT_GE(At().z, -0.5f - 1e-3);
    EXPECT_LT(At().z, -0.45f);
}

TEST_F(CorridorTest, IgnoresWhatItCannotUse) {
    mover->Move({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    mover->Move({std::numeric_limits<float>::infinity(), 0, 0});
    EXPECT_EQ(At(), Vec3(0, 0, 0));
    mover->Object().SetActive(false);
    mover->Move({1, 0, 0});
    mover->Object().SetActive(true);
    mover->enabled = false;
    mover->Move({1, 0, 0});
    EXPECT_EQ(At(), Vec3(0, 0, 0));
}

TEST(CharacterMover, WithoutPhysicsMovesFreely) {
    SceneObject o("Alone");
    auto* mover = o.AddComponent<CharacterMover>();
    mover->Move({1, 2, 3});
    EXPECT_EQ(o.Position(), Vec3(1, 2, 3));
}

}  // namespace
}  // namespace vorla
