/*
 * Runs the shared actor base class inside a real runtime with physics, navigation and animation,
 * and checks how it moves, turns, samples points and changes state. The fixture builds a small map
 * with two actors: one has an agent and an animator, the other has neither and shows what happens
 * without them. Each test calls Start first, then calls the actor directly or lets frames pass so
 * that its tick and the services can act. Distances and angles per step depend on the frame time
 * given to Start, so the expected numbers are tied to it.
 */
#include "entity/base_entity.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/engine.h"
#include "core/physics.h"
#include "core/scene_object.h"
#include "host/anim/animation_system.h"
#include "host/nav/detour_navigation.h"
#include "host/nav/nav_builder.h"
#include "host/physics/bullet_physics.h"
#include "host/scene/runtime_fixture.h"

namespace vorla {
namespace {

// Adds nothing to the base class; it gives the scene text a component type to create under the
// name "Actor" and the tests a type to look up.
class Actor : public BaseEntity {};

// A 10 x 10 floor around the origin, an actor standing in its middle, and the world services.
class BaseEntityTest : public ::testing::Test {
protected:
    // Builds the world in order: component types and the animation controller are registered
    // before the map that names them is made, the services are installed on the finished runtime,
    // and the mesh is loaded before the first frame. extraObjects is pasted into the JSON array
    // after the last object, so it must begin with a comma. The method returns void because the
    // ASSERT macros require that.
    void Start(const std::string& extraObjects = "", double dt = 1.0 / 50) {
        RegisterPhysicsComponents(f.registry);
        RegisterNavComponents(f.registry);
        RegisterAnimationComponents(f.registry);
        f.registry.Register<Actor>("Actor");
        ASSERT_FALSE(animations.Add("Hider", "Hider.json", R"({"parameters": {"IsMove": "bool"},
            "states": [{"name": "Idle"}, {"name": "Run"}],
            "transitions": [{"from": "Idle", "to": "Run", "when": {"IsMove": true}}]})"));
        RuntimeOptions o;
        o.dt = dt;
        // The order of the objects matters: bot and walker are later picked as the first and
        // second root, so extra objects go after them.
        f.Make({{"Map", R"({"objects": [
            {"name": "Bot", "components": [{"type": "NavMeshAgent"},
                                           {"type": "Animator", "fields": {"controller": "Hider"}},
                                           {"type": "Actor", "fields": {"m_MoveSpeed": 3}}]},
            {"name": "Walker", "components": [{"type": "Actor"}]})" +
                            extraObjects + "]}"}},
               {}, o);
        physics = InstallPhysics(*f.rt, f.content->Settings());
        nav = InstallNavigation(*f.rt);
        anim = InstallAnimation(*f.rt, animations);
        NavBuildInput input;
        // The box is given by its centre and half sizes: 5 each way makes the 10 x 10 floor, and
        // -0.5 + 0.5 puts its top at height 0.
        input.floorBoxes.push_back({Vec3(0, -0.5f, 0), Vec3(5, 0.5f, 5), Quat()});
        NavBuildResult mesh = BuildNavMesh(input);
        ASSERT_TRUE(mesh) << mesh.error;
        std::string error;
        ASSERT_TRUE(nav->LoadMesh(mesh.navMeshData, &error)) << error;
        f.Frames(1);
        bot = f.rt->FindScene("Map")->Roots()[0]->GetComponent<Actor>();
        walker = f.rt->FindScene("Map")->Roots()[1]->GetComponent<Actor>();
    }
    // Members are destroyed in reverse order, so the services go before the runtime they were
    // installed on, and the animation system goes before the library it was given.
    testing::RuntimeFixture f;
    AnimationLibrary animations;
    std::unique_ptr<BulletPhysics> physics;
    std::unique_ptr<DetourNavigation> nav;
    std::unique_ptr<AnimationSystem> anim;
    Actor* bot = nullptr;
    Actor* walker = nullptr;
};

TEST_F(BaseEntityTest, CreationBindsAndSetsUpTheAgent) {
    Start();
    ASSERT_TRUE(bot->m_AI);
    EXPECT_TRUE(bot->m_AI->enabled);
    // The map sets no fields on the agent, so these values show what the actor's own setup writes
    // to it.
    EXPECT_EQ(bot->m_AI->angularSpeed, 500);
    EXPECT_EQ(bot->m_AI->stoppingDistance, 0);
    EXPECT_EQ(bot->m_AI->acceleration, 1000);
    EXPECT_EQ(bot->m_MoveSpeed, 3);
    EXPECT_FALSE(walker->m_AI);
    walker->AIEnableToMove();  // no agent: nothing to do, nothing breaks
    walker->AIDisableToMove();
    EXPECT_TRUE(bot->GetStateMachine().isInState(EnemyIdleState::Instance()));
}

TEST_F(BaseEntityTest, TickCopiesIsMovingToTheAnimation) {
    Start();
    bot->IsMoving = true;
    // The flag has to travel from the actor to the animator's "IsMove" parameter, and that
    // parameter then has to take the transition from Idle to Run.
    f.Frames(2);
    EXPECT_TRUE(bot->m_Animator->GetBool("IsMove"));
    EXPECT_EQ(bot->m_Animator->CurrentState(), "Run");
}

TEST_F(BaseEntityTest, MoveToTargetWalksTheAgentButNotWhileInactive) {
    Start();
    bot->AIMoveToTarget(Vec3(3, 0, 3), 1.5f);
    // The second argument multiplies the actor's own speed: 3 * 1.5 = 4.5.
    EXPECT_FLOAT_EQ(bot->m_AI->speed, 4.5f);
    // 150 frames of 1/50 s are 3 s. The way to (3, 0, 3) is about 4.24 long, which takes just
    // under a second at speed 4.5.
    f.Frames(150);
    EXPECT_LT(Vec3::Distance(bot->Object().Position(), Vec3(3, 0, 3)), 0.2f);
    bot->Object().SetActive(false);
    bot->AIMoveToTarget(Vec3(-3, 0, -3), 1);
    // An accepted call with factor 1 would have set the speed to 3, so the old 4.5 shows that the
    // call was ignored.
    EXPECT_FLOAT_EQ(bot->m_AI->speed, 4.5f);
    EXPECT_LT(Vec3::Distance(bot->m_AI->destination(), Vec3(3, 0, 3)), 0.2f);
}

TEST_F(BaseEntityTest, TurningIsCappedPerFrameAndIgnoresTargetsOverhead) {
    Start("", 1.0 / 50);
    SceneObject& o = walker->Object();
    Quat before = o.Rotation();
    // A target straight above gives no horizontal direction to face, so the rotation must stay
    // exactly as it was.
    walker->AIRotateToTarget(o.Position() + Vec3(0, 5, 0), false, 200);
    EXPECT_EQ(o.Rotation(), before);
    // The small step to the right keeps the target from being exactly opposite, where turning left
    // or right would be equally short.
    Vec3 behind = o.Position() - o.Forward() * 3 + o.Right() * 0.01f;
    for (int i = 0; i < 10; ++i) {
        Quat from = o.Rotation();
        walker->AIRotateToTarget(behind, false, 200);
        // 200 degrees per second over 1/50 s allows 4 degrees per call. Ten calls cover only about
        // 40 of nearly 180 degrees, so each one must use the full allowance.
        EXPECT_LE(Quat::Angle(from, o.Rotation()), 4.0f + 1e-3f);
        EXPECT_GT(Quat::Angle(from, o.Rotation()), 3.9f);
    }
    // With the flag set the actor faces the target in one call, even at a turning speed of 0.
    walker->AIRotateToTarget(Vec3(10, 0, 0), true, 0);
    EXPECT_LT(Vec3::Angle(o.Forward(), Vec3(10, 0, 0) - o.Position()), 0.01f);
}

TEST_F(BaseEntityTest, TurningTimeByAngle) {
    Start();
    SceneObject& o = walker->Object();
    // With no rotation, +z is straight ahead, so the offsets below mean ahead, to the side, behind
    // and the actor's own position. The last has no direction and gets the same time as straight
    // ahead.
    o.SetRotation(Quat());
    struct Case {
        Vec3 target;
        float expect;
    };
    for (Case c : {Case{Vec3(0, 0, 5), 0.3f}, Case{Vec3(5, 0, 0), 0.5f}, Case{Vec3(0, 0, -5), 0.7f},
                   Case{Vec3(0, 0, 0), 0.3f}}) {
        EXPECT_FLOAT_EQ(walker->GetTurningTimeByTarget(o.Position() + c.target), c.expect)
            << c.target.x << "," << c.target.z;
    }
}

TEST_F(BaseEntityTest, StraightSteppingGoesForTargetingPos) {
    Start("", 0.5);
    SceneObject& o = walker->Object();
    o.SetPosition(Vec3());
    walker->m_MoveSpeed = 2;
    walker->TargetingPos = Vec3(3, 0, 0);
    // The step is speed * frame time * factor: 2 * 0.5 * 1 = 1. With factor 4 it would be 4, more
    // than the 2 that are left, so the actor stops on the goal. With factor -1 it moves from 3
    // back to 2, away from the goal at 5.
    walker->TransformMoveToTarget(Vec3(-100, 0, 0), 1);  // the argument takes no part
    EXPECT_EQ(o.Position(), Vec3(1, 0, 0));
    walker->TransformMoveToTarget(Vec3(), 4);  // the step reaches the goal: lands on it
    EXPECT_EQ(o.Position(), Vec3(3, 0, 0));
    walker->TargetingPos = Vec3(5, 0, 0);
    walker->TransformMoveToTarget(Vec3(), -1);  // a negative step moves away
    EXPECT_EQ(o.Position(), Vec3(2, 0, 0));
}

TEST_F(BaseEntityTest, RingOffsetsStayOnTheRing) {
    Start();
    for (int i = 0; i < 500; ++i) {
        // The result is an offset and not a world position, so its length alone is compared with
        // the inner and outer radius.
        float len = walker->GetPointOnRing(4, 5).Magnitude();
        ASSERT_GE(len, 4.0f - 1e-4f);
        ASSERT_LE(len, 5.0f + 1e-4f);
    }
}

TEST_F(BaseEntityTest, RandomNavmeshPointNearTheActor) {
    Start();
    walker->Object().SetPosition(Vec3(0, 0, 0));
    for (int i = 0; i < 20; ++i) {
        // The first argument is the reach and the second the least distance from the actor. A
        // result must also lie on the floor, which ends at 5 on both axes.
        Vec3 p = walker->AIRandomNavmeshLocation2(4, 1);
        EXPECT_GE(Vec3::Distance(p, Vec3()), 1.0f);
        EXPECT_LE(std::fabs(p.x), 5.0f);
        EXPECT_LE(std::fabs(p.z), 5.0f);
    }
    // Far from any mesh, every sample fails and the actor's own position comes back.
    walker->Object().SetPosition(Vec3(100, 0, 100));
    EXPECT_EQ(walker->AIRandomNavmeshLocation2(3, 1), Vec3(100, 0, 100));
}

TEST_F(BaseEntityTest, RingSearchBehindMapBordersReturnsTheActorsPosition) {
    // Four walls on "Default" around the actor, nearer than the ring: every candidate ray
    // crosses one, so after 100 attempts the search gives up where it stands.
    Start(R"(,
        {"name": "N", "position": [0, 1, 2], "components": [{"type": "BoxCollider", "fields": {"size": [6, 2, 0.2]}}]},
        {"name": "S", "position": [0, 1, -2], "components": [{"type": "BoxCollider", "fields": {"size": [6, 2, 0.2]}}]},
        {"name": "E", "position": [2, 1, 0], "components": [{"type": "BoxCollider", "fields": {"size": [0.2, 2, 6]}}]},
        {"name": "W", "position": [-2, 1, 0], "components": [{"type": "BoxCollider", "fields": {"size": [0.2, 2, 6]}}]})");
    // Height 1 is the middle of the walls, which reach from 0 to 2. They stand 2 away and are 6
    // long, so they overlap at the corners and leave no gap towards the ring at 4.
    walker->Object().SetPosition(Vec3(0, 1, 0));
    EXPECT_EQ(walker->AIRandomNavmeshLocation(4, 0.5f), Vec3(0, 1, 0));
    // Without the walls, the ring search finds a point at least minDis away.
    for (const char* wall : {"N", "S", "E", "W"}) {
        for (SceneObject* r : f.rt->FindScene("Map")->Roots()) {
            if (r->name == wall) r->SetActive(false);
        }
    }
    walker->Object().SetPosition(Vec3(0, 0, 0));
    EXPECT_GE(Vec3::Distance(walker->AIRandomNavmeshLocation(4, 0.5f), Vec3()), 0.5f);
}

TEST_F(BaseEntityTest, WallTestUsesTheNotWalkableIndexAsTheMask) {
    Start();
    EXPECT_FALSE(walker->IsHitWall(Vec3(-2, 0, 0), Vec3(2, 0, 0)));
    // When nothing blocks the way, the start point comes back, not the end point.
    EXPECT_EQ(walker->GetHitPointWall(Vec3(-2, 0, 0), Vec3(2, 0, 0)), Vec3(-2, 0, 0));
    // Leaving the mesh is blocked at its edge (the agent radius in from the floor's side).
    ASSERT_TRUE(walker->IsHitWall(Vec3(0, 0, 0), Vec3(20, 0, 0)));
    Vec3 hit = walker->GetHitPointWall(Vec3(0, 0.25f, 0), Vec3(20, 0, 0));
    EXPECT_NEAR(hit.x, 4.5f, 0.3f);
    // The height is taken from the start point, 0.25, and not from the mesh.
    EXPECT_EQ(hit.y, 0.25f);
}

TEST_F(BaseEntityTest, StopMoveAndDeath) {
    Start();
    bot->GetStateMachine().ChangeState(EnemyMoveState::Instance());
    bot->OnStopMove();
    EXPECT_TRUE(bot->GetStateMachine().isInState(EnemyIdleState::Instance()));
    // Set again so that the state change has something to clear; entering the dead state must
    // reset the flag and switch off the agent.
    bot->IsMoving = true;
    bot->GetStateMachine().ChangeState(EnemyDeadState::Instance());
    EXPECT_TRUE(bot->IsDied());
    EXPECT_FALSE(bot->IsMoving);
    EXPECT_FALSE(bot->m_AI->enabled);
    // Stopping must not bring a dead actor back to idle.
    bot->OnStopMove();
    EXPECT_TRUE(bot->GetStateMachine().isInState(EnemyDeadState::Instance()));
}

TEST_F(BaseEntityTest, TeleportKeepsHeightGoesIdleAndClearsAfterHalfASecond) {
    Start("", 0.1);
    SceneObject& o = walker->Object();
    o.SetPosition(Vec3(1, 0.7f, 1));
    walker->GetStateMachine().ChangeState(EnemyChaseState::Instance());
    walker->OnTeleport(Vec3(-3, 5, 2));
    // x and z come from the target, but the height stays at 0.7 and the target's 5 is ignored.
    EXPECT_EQ(o.Position(), Vec3(-3, 0.7f, 2));
    EXPECT_TRUE(walker->IsTeleport);
    EXPECT_TRUE(walker->GetStateMachine().isInState(EnemyIdleState::Instance()));
    // Frames last 0.1 s here, so the flag is checked at 0.4 s and at 0.6 s. The exact half second
    // is avoided, since rounding could put it on either side.
    f.Frames(4);
    EXPECT_TRUE(walker->IsTeleport);
    f.Frames(2);
    EXPECT_FALSE(walker->IsTeleport);
}

}  // namespace
}  // namespace vorla
