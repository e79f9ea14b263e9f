/*
 * Walks agents through a room with a wall and checks where they are after each frame. Scenes are
 * written as JSON, the navigation is installed on the runtime made from them, and its mesh is
 * loaded before the first frame; a destination is then set and frames are stepped at a fixed dt.
 * Time passes only through those steps, so speeds and turns can be checked per frame and whole
 * runs compared exactly. The later tests change something from outside, such as the object's
 * place, the enabled flag or the mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/navigation.h"
#include "core/scene_object.h"
#include "host/scene/runtime_fixture.h"
#include "nav_fixture.h"

namespace vorla {
namespace {

// The fields are pasted in as raw JSON, and the default of an empty object leaves the agent's own
// settings untouched.
std::string Bot(const std::string& name, Vec3 at, const std::string& fields = "{}") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", " +
           std::to_string(at.y) + ", " + std::to_string(at.z) +
           R"(], "components": [{"type": "NavMeshAgent", "fields": )" + fields + "}]}";
}

// Height is ignored and the bounds are strict, so a point exactly on a face does not count as
// inside.
bool InsideWall(Vec3 p) {
    return p.x > 4.75f && p.x < 5.25f && p.z < 7.0f;
}

class NavAgentTest : public ::testing::Test {
protected:
    // The room of nav_fixture.h, its mesh loaded before the first frame.
    void Start(const std::vector<std::string>& bots, double dt = 0.02, bool withMesh = true) {
        // The component types have to be registered before Make, because the scene text names
        // NavMeshAgent. Navigation follows Make, as it is installed on the runtime.
        RegisterNavComponents(f.registry);
        RuntimeOptions o;
        o.dt = dt;
        std::string objects;
        for (const auto& b : bots)
            objects += (objects.empty() ? "" : ", ") + b;
        f.Make({{"Room", R"({"objects": [)" + objects + "]}"}}, {}, o);
        nav = InstallNavigation(*f.rt);
        if (withMesh) testing::Load(*nav, testing::Room());
        f.Frames(1);
    }
    // Matches on type and object name together, so scenes with several bots can be told apart.
    NavMeshAgent& Agent(const std::string& name) {
        Component* c = f.rt->FindFirstMatching(
            [&](Component& x) {
                return dynamic_cast<NavMeshAgent*>(&x) != nullptr && x.Object().name == name;
            },
            true);
        EXPECT_NE(c, nullptr) << name;
        return *static_cast<NavMeshAgent*>(c);
    }
    testing::RuntimeFixture f;
    // Declared after the fixture and therefore destroyed before it, while what it was installed on
    // still stands.
    std::unique_ptr<DetourNavigation> nav;
};

TEST_F(NavAgentTest, ReachesADestinationRoundTheWall) {
    Start({Bot("Bot", {2, 0, 2})});
    NavMeshAgent& a = Agent("Bot");
    // The path is there as soon as this returns, with no frame in between, so the distance can be
    // read straight away.
    ASSERT_TRUE(a.SetDestination({8, 0, 2}));
    EXPECT_TRUE(a.hasPath());
    EXPECT_FALSE(a.pathPending());
    // Round the wall's end at z = 7 (plus the radius): far longer than the straight 6.
    const float start = a.remainingDistance();
    // Even hugging the wall's corners the way would be 5.71 + 0.5 + 5.71 = 11.9; keeping the
    // radius clear of them takes it past 12.
    EXPECT_GT(start, 12.0f);
    float last = start;
    for (int i = 0; i < 400; ++i) {
        f.Frames(1);
        const Vec3 p = a.Object().Position();
        ASSERT_FALSE(InsideWall(p)) << "frame " << i << " at " << p.x << ", " << p.z;
        // The distance left is measured along the path, so it must not grow even while the agent
        // walks away from the goal to get round the wall.
        EXPECT_LE(a.remainingDistance(), last + 1e-4f) << "frame " << i;
        last = a.remainingDistance();
    }
    const Vec3 p = a.Object().Position();
    EXPECT_NEAR(p.x, 8, 0.01f);
    EXPECT_NEAR(p.z, 2, 0.01f);
    EXPECT_NEAR(p.y, 0, 1e-3f);  // on the floor, not on the voxels above it
    EXPECT_NEAR(a.remainingDistance(), 0, 0.01f);
    EXPECT_EQ(a.velocity(), Vec3::Zero());
}

TEST_F(NavAgentTest, StepsRespectSpeedAccelerationAndStoppingDistance) {
    const float dt = 0.02f, speed = 2, accel = 4;
    // This lane at z = 8.5 passes beyond the wall's end, so the path is straight and each step's
    // length shows the speed alone.
    Start({Bot("Bot", {1, 0, 8.5f}, R"({"speed": 2, "acceleration": 4, "stoppingDistance": 1.5})")},
          dt);
    NavMeshAgent& a = Agent("Bot");
    ASSERT_TRUE(a.SetDestination({9, 0, 8.5f}));
    Vec3 prev = a.Object().Position();
    float prevStep = 0, fastest = 0;
    for (int i = 0; i < 300; ++i) {
        f.Frames(1);
        const Vec3 p = a.Object().Position();
        const float step = Vec3::Distance(prev, p);
        EXPECT_LE(step, speed * dt + 1e-5f) << "frame " << i;
        // Speed changes by at most accel * dt a frame; the frame it arrives in ends early.
        const bool arrived = a.remainingDistance() <= 1.5f + 1e-4f;
        if (!arrived) {
            // The speed may change by 4 * 0.02 = 0.08 a frame, and a step is speed times dt, so
            // two steps in a row differ by 0.0016 at most.
            EXPECT_LE(std::fabs(step - prevStep), accel * dt * dt + 1e-5f) << "frame " << i;
        }
        fastest = std::max(fastest, step);
        prev = p;
        prevStep = step;
    }
    EXPECT_NEAR(fastest, speed * dt, 1e-4f);  // it did get up to speed
    EXPECT_NEAR(prev.x, 9 - 1.5f, 0.01f);
    EXPECT_NEAR(a.remainingDistance(), 1.5f, 0.01f);
    EXPECT_EQ(a.velocity(), Vec3::Zero());
}

TEST_F(NavAgentTest, TurnsTowardItsMotionAtItsAngularSpeed) {
    // 120 degrees a second at 20 frames a second: 6 degrees a frame, 30 frames to face about.
    Start({Bot("Turner", {2, 0, 5}, R"({"speed": 1})"),
           Bot("Fixed", {1, 0, 5}, R"({"speed": 1, "updateRotation": false})")},
          0.05);
    NavMeshAgent& a = Agent("Turner");
    NavMeshAgent& fixed = Agent("Fixed");
    // Both start facing +z and their goals lie toward -z, which makes it a full half turn.
    ASSERT_TRUE(a.SetDestination({2, 0, 1}));
    ASSERT_TRUE(fixed.SetDestination({1, 0, 1}));
    for (int i = 0; i < 40; ++i) {
        const Quat before = a.Object().Rotation();
        f.Frames(1);
        const float turned = Quat::Angle(before, a.Object().Rotation());
        // The first 29 frames turn by a full 6 degrees, 174 in all. The 30th takes up what is
        // left, which rounding can shift, so from there only the upper bound is checked.
        if (i < 29) {
            EXPECT_NEAR(turned, 6.0f, 0.01f) << "frame " << i;
        } else {
            EXPECT_LE(turned, 6.0f + 0.01f) << "frame " << i;
        }
    }
    const Vec3 fwd = a.Object().Forward();
    EXPECT_NEAR(fwd.z, -1, 1e-4f);
    EXPECT_NEAR(fwd.y, 0, 1e-4f);
    EXPECT_EQ(fixed.Object().Rotation(), Quat::Identity());
    EXPECT_LT(fixed.Object().Position().z, 4.0f);  // it walked all the same
}

// Builds a runtime, navigation and mesh of its own on each call, so nothing carries over from one
// run to the next. The agents differ in acceleration, turning and stopping distance to exercise
// more than one setting.
std::vector<Vec3> WalkThreeAgents() {
    testing::RuntimeFixture f;
    RegisterNavComponents(f.registry);
    f.Make({{"Room", R"({"objects": [)" + Bot("A", {2, 0, 2}) + ", " +
                         Bot("B", {8, 0, 8}, R"({"acceleration": 2, "angularSpeed": 45})") + ", " +
                         Bot("C", {1, 0, 9}, R"({"stoppingDistance": 0.7})") + "]}"}});
    auto nav = InstallNavigation(*f.rt);
    testing::Load(*nav, testing::Room());
    f.Frames(1);
    std::vector<NavMeshAgent*> agents;
    for (const char* name : {"A", "B", "C"}) {
        // The lookup goes by name alone; the cast rests on Bot giving its object a NavMeshAgent
        // and no other component.
        agents.push_back(static_cast<NavMeshAgent*>(
            f.rt->FindFirstMatching([&](Component& c) { return c.Object().name == name; }, true)));
    }
    agents[0]->SetDestination({8, 0, 2});
    agents[1]->SetDestination({2, 0, 2});
    agents[2]->SetDestination({9, 0, 1});
    std::vector<Vec3> trail;
    for (int i = 0; i < 300; ++i) {
        f.Frames(1);
        // Three positions a frame in the order A, B, C, so 300 frames give 900 entries.
        for (NavMeshAgent* a : agents)
            trail.push_back(a->Object().Position());
    }
    return trail;
}

TEST(NavAgentDeterminism, IdenticalRunsGiveIdenticalPositions) {
    const std::vector<Vec3> first = WalkThreeAgents();
    const std::vector<Vec3> second = WalkThreeAgents();
    ASSERT_EQ(first.size(), second.size());
    // Compares the bytes, which is stricter than comparing values: even 0 and -0 would differ.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Vec3)), 0);
    // The third entry from the end is A's last position, and the front is A's first.
    EXPECT_NE(first.front(), first[first.size() - 3]);  // they did move
}

TEST_F(NavAgentTest, ADestinationOffTheMeshIsRefusedAndTheOldPathKept) {
    Start({Bot("Bot", {2, 0, 8.5f})});
    NavMeshAgent& a = Agent("Bot");
    const Vec3 at = a.Object().Position();
    EXPECT_FALSE(a.SetDestination({50, 0, 50}));
    EXPECT_FALSE(a.hasPath());
    EXPECT_EQ(a.remainingDistance(), 0.0f);
    f.Frames(10);
    EXPECT_EQ(a.Object().Position(), at);

    ASSERT_TRUE(a.SetDestination({8, 0, 8.5f}));
    // Read back from the agent, so the check below asks for an unchanged goal whatever form the
    // agent keeps it in.
    const Vec3 goal = a.destination();
    EXPECT_FALSE(a.SetDestination({50, 0, 50}));
    EXPECT_TRUE(a.hasPath());
    EXPECT_EQ(a.destination(), goal);
}

TEST_F(NavAgentTest, DisablingKeepsTheObjectAndEnablingPutsItBackOnTheMesh) {
    Start({Bot("Bot", {1, 0, 8.5f})});
    NavMeshAgent& a = Agent("Bot");
    ASSERT_TRUE(a.SetDestination({9, 0, 8.5f}));
    f.Frames(20);
    a.enabled = false;
    // The flag is acted on in a frame, so one passes before the resting place is noted.
    f.Frames(1);
    const Vec3 stopped = a.Object().Position();
    f.Frames(10);
    EXPECT_EQ(a.Object().Position(), stopped);
    // The path is dropped, not paused, which is why the agent stays at x = 3 once it is enabled
    // again.
    EXPECT_FALSE(a.hasPath());
    EXPECT_FALSE(a.SetDestination({9, 0, 8.5f}));

    a.Object().SetPosition({3, 1.5f, 8.5f});  // lifted off the floor while disabled
    a.enabled = true;
    f.Frames(1);
    const Vec3 p = a.Object().Position();
    EXPECT_NEAR(p.x, 3, 1e-4f);
    EXPECT_NEAR(p.z, 8.5f, 1e-4f);
    EXPECT_NEAR(p.y, 0, 1e-3f);  // on the floor, not on the voxels above it
}

TEST_F(NavAgentTest, MovedBySomethingElseItWalksOnFromWhereItWasPut) {
    Start({Bot("Bot", {2, 0, 2})});
    NavMeshAgent& a = Agent("Bot");
    ASSERT_TRUE(a.SetDestination({8, 0, 2}));
    f.Frames(30);
    a.Object().SetPosition({7, 0, 8.5f});  // a teleport pad
    f.Frames(1);
    // One frame's step at 3.5 a second is 0.07; the other 0.15 is slack for being put back on the
    // mesh.
    EXPECT_LT(Vec3::Distance(a.Object().Position(), {7, 0, 8.5f}), 3.5f * 0.02f + 0.15f);
    f.Frames(200);
    // The destination outlives the move: the agent finds its way there from the new place.
    EXPECT_NEAR(a.Object().Position().x, 8, 0.01f);
    EXPECT_NEAR(a.Object().Position().z, 2, 0.01f);

    // Unlike the outside move above, a warp gives up the path, and the new position holds without
    // a frame.
    a.Warp({2, 0, 8});
    EXPECT_FALSE(a.hasPath());
    EXPECT_NEAR(a.Object().Position().x, 2, 1e-4f);
    EXPECT_NEAR(a.Object().Position().z, 8, 1e-4f);
}

TEST_F(NavAgentTest, WithoutAMeshAnAgentStaysPut) {
    // Navigation is still installed here, only its mesh is left out.
    Start({Bot("Bot", {2, 0, 2})}, 0.02, /*withMesh=*/false);
    NavMeshAgent& a = Agent("Bot");
    EXPECT_FALSE(a.SetDestination({8, 0, 2}));
    f.Frames(5);
    EXPECT_EQ(a.Object().Position(), Vec3(2, 0, 2));
    EXPECT_FALSE(nav->HasMesh());
}

}  // namespace
}  // namespace vorla
