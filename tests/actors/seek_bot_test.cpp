// The seeker bot: patrolling, chasing the nearest hider it may see, the attack through its
// cone, giving a chase up, and the match-end stop.
#include "actors/seek_bot.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <iterator>
#include <memory>
#include <string>

#include "actors/actors_fixture.h"
#include "actors/radar_view.h"
#include "core/physics.h"
#include "core/scene_object.h"
#include "flow/game_manager.h"
#include "flow/match_outlets.h"
#include "host/anim/animation_system.h"
#include "host/nav/detour_navigation.h"
#include "host/nav/nav_builder.h"
#include "host/physics/bullet_physics.h"
#include "host/scene/runtime_fixture.h"

namespace vorla {
namespace {

using testing::FakeHider;

constexpr double kDt = 1.0 / 50;

// A 40 x 40 floor around the origin, the bot in its middle facing +z with its cone half a
// unit up, a hide-mode match whose clock is stopped until a test runs it, and hiders parked
// far off the floor and unregistered until a test brings them in.
class SeekBotTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsComponents(f.registry);
        RegisterNavComponents(f.registry);
        RegisterAnimationComponents(f.registry);
        f.registry.Register<GameManager>("GameManager");
        f.registry.Register<RadarView>("RadarView");
        f.registry.Register<SeekBot>("SeekBot");
        f.registry.Register<FakeHider>("FakeHider");
        // The hit lands 0.4 s into the attack and the attack ends at 0.9 s.
        ASSERT_FALSE(animations.Add("Seeker", "Seeker.json", R"({
            "parameters": {"IsMove": "bool", "IsAttack": "trigger"},
            "states": [{"name": "Idle"},
                       {"name": "Attack", "length": 1, "loop": false, "events": [
                           {"time": 0.4, "name": "TakeDamage"},
                           {"time": 0.9, "name": "AttackFinish"}]}],
            "transitions": [{"from": "Any", "to": "Attack", "when": {"IsAttack": true}},
                            {"from": "Attack", "to": "Idle", "exitTime": 1}]})"));
        const std::string hiders = testing::ParkedHiders(4, 70, 70);
        RuntimeOptions o;
        o.dt = kDt;
        f.Make({{"Main", R"({"objects": [
                    {"name": "GameManager", "components": [{"type": "GameManager"}]},
                    {"name": "Bot", "layer": "Player", "position": [0, 2, 0], "components": [
                        {"type": "NavMeshAgent"},
                        {"type": "Animator", "fields": {"controller": "Seeker"}},
                        {"type": "SeekBot", "fields": {"RadarView": "Bot/Radar"}}],
                     "children": [{"name": "Radar", "position": [0, 0.5, 0],
                                   "components": [{"type": "RadarView"}]}]})" +
                             hiders + "]}"},
                {"Map 1", R"({"objects": []})"}},
               {}, o);
        physics = InstallPhysics(*f.rt, f.content->Settings());
        nav = InstallNavigation(*f.rt);
        anim = InstallAnimation(*f.rt, animations);
        NavBuildInput input;
        input.floorBoxes.push_back({Vec3(0, -0.5f, 0), Vec3(20, 0.5f, 20), Quat()});
        NavBuildResult mesh = BuildNavMesh(input);
        ASSERT_TRUE(mesh) << mesh.error;
        std::string error;
        ASSERT_TRUE(nav->LoadMesh(mesh.navMeshData, &error)) << error;
        f.Frames(1);
        bot = f.rt->FindFirst<SeekBot>();
        testing::FindParkedHiders(*f.rt, "Main", hider);
        ASSERT_NE(bot, nullptr);
        for (FakeHider* h : hider)
            ASSERT_NE(h, nullptr);
        gm = GameManager::instance;
        ASSERT_NE(gm, nullptr);
        gm->m_ControlType = ControlType::Hide;  // no catch count can win this match
        gm->m_GameTime = 1000;
        bot->InitEntity();
    }
    SceneObject& B() const { return bot->Object(); }
    bool In(State<BaseEntity>* s) const { return bot->GetStateMachine().isInState(s); }
    // Puts hider i at an offset from the bot, on the ground, and registers it.
    void Bring(int i, Vec3 offset) {
        Vec3 at = B().Position() + offset;
        hider[i]->Object().SetPosition(Vec3(at.x, 0, at.z));
        gm->RegisterEntity(hider[i]);
    }
    void Run() { gm->IsRunGame = true; }
    template <class F>
    bool Until(F done, int limit = 300) {
        return testing::RunUntil(f, done, limit);
    }

    testing::RuntimeFixture f;
    AnimationLibrary animations;
    std::unique_ptr<BulletPhysics> physics;
    std::unique_ptr<DetourNavigation> nav;
    std::unique_ptr<AnimationSystem> anim;
    SeekBot* bot = nullptr;
    GameManager* gm = nullptr;
    FakeHider* hider[4] = {};
};

TEST_F(SeekBotTest, WaitsForTheClockThenPatrolsFromPointToPoint) {
    EXPECT_FLOAT_EQ(B().Position().y, 0);
    EXPECT_FALSE(bot->RadarView->Object().ActiveSelf());
    EXPECT_FLOAT_EQ(bot->FindRange, 13);
    const Vec3 start = B().Position();
    f.Frames(20);  // the ready countdown: nobody walks yet
    EXPECT_TRUE(In(EnemyIdleState::Instance()));
    EXPECT_EQ(B().Position(), start);

    Run();
    f.Frames(1);
    ASSERT_TRUE(In(EnemyMoveState::Instance()));
    EXPECT_TRUE(bot->RadarView->Object().ActiveSelf());
    EXPECT_TRUE(bot->IsMoving);
    EXPECT_TRUE(bot->m_AI->enabled);
    // A patrol point at least 3 away and no farther than the largest radius drawn.
    for (int leg = 0; leg < 3; ++leg) {
        const Vec3 goal = bot->TargetingPos;
        const Vec3 from = B().Position();
        EXPECT_EQ(goal.y, 0);
        const float d = Vec3::Distance(Vec3(from.x, 0, from.z), goal);
        EXPECT_GE(d, 3 - 0.05f) << leg;
        EXPECT_LE(d, 11 + 0.05f) << leg;
        ASSERT_TRUE(Until([&] { return bot->TargetingPos != goal; })) << leg;
        // A new point only once the old one was reached.
        EXPECT_LE(Vec3::Distance(B().Position(), goal), 0.15f + 0.05f) << leg;
        EXPECT_TRUE(In(EnemyMoveState::Instance()));
    }
}

TEST_F(SeekBotTest, ChasesTheNearestVisibleHiderThroughAnythingAndStopsOneShort) {
    Run();
    f.Frames(2);
    // The earlier hider is farther; the nearest one is a ghost; both lie behind the bot,
    // out of the cone.
    Bring(0, Vec3(-8, 0, -6));  // 10 away
    Bring(1, Vec3(0, 0, -4));
    hider[1]->IsHideOnRadar = true;
    Bring(2, Vec3(5, 0, -5));  // about 7 away: the one to chase
    f.Frames(2);
    ASSERT_TRUE(In(EnemyChaseState::Instance()));
    EXPECT_EQ(bot->eTarget.get(), hider[2]);

    // Each chase frame aims 1 short of the target.
    f.Frames(1);
    const Vec3 at = B().Position();
    const Vec3 target = hider[2]->Object().Position();
    EXPECT_NEAR(Vec3::Distance(bot->TargetingPos, target), 1, 0.05f);
    EXPECT_NEAR(Vec3::Distance(at, bot->TargetingPos) + 1, Vec3::Distance(at, target), 0.05f);

    // A hider coming nearer takes over as the target.
    Bring(3, Vec3(-3, 0, 0));
    f.Frames(1);
    EXPECT_EQ(bot->eTarget.get(), hider[3]);
    EXPECT_EQ(hider[0]->caught + hider[1]->caught, 0);
}

TEST_F(SeekBotTest, ItRaisesTheAlertOncePerChaseThatTurnsOnThePlayersHider) {
    struct Alerts final : MatchOutlets {
        int raised = 0;
        void OnChaseAlert(SceneObject&) override { ++raised; }
    } alerts;
    MatchOutlets::instance = &alerts;
    gm->m_HideCache = &hider[2]->Object();
    Run();
    f.Frames(2);
    Bring(0, Vec3(-8, 0, -6));  // a hider bot: no alert
    f.Frames(3);
    ASSERT_TRUE(In(EnemyChaseState::Instance()));
    EXPECT_EQ(alerts.raised, 0);
    Bring(2, Vec3(0, 0, -4));  // the player's hider, nearer: the chase turns on it
    f.Frames(1);
    EXPECT_EQ(bot->eTarget.get(), hider[2]);
    EXPECT_EQ(alerts.raised, 1);
    f.Frames(10);
    EXPECT_EQ(alerts.raised, 1);
    // A ghost drops out of the chase; seen again, it is a new chase on the player.
    hider[2]->IsHideOnRadar = true;
    f.Frames(2);
    hider[2]->IsHideOnRadar = false;
    ASSERT_TRUE(Until([&] { return bot->eTarget.get() == hider[2]; }));
    EXPECT_EQ(alerts.raised, 2);
    MatchOutlets::instance = nullptr;
}

TEST_F(SeekBotTest, TwoHidersAtTheSameDistanceChaseTheOneRegisteredFirst) {
    // Brought in while the bot still stands at the origin, so that the tie is exact.
    ASSERT_EQ(B().Position(), Vec3());
    Bring(1, Vec3(6, 0, 0));
    Bring(0, Vec3(-6, 0, 0));
    Run();
    f.Frames(3);
    ASSERT_TRUE(In(EnemyChaseState::Instance()));
    EXPECT_EQ(bot->eTarget.get(), hider[1]);
}

TEST_F(SeekBotTest, AttacksWhatTheConeShowsAndHitsOnlyWhoIsStillThere) {
    Run();
    f.Frames(2);
    // The chase starts behind the bot, so the bot turns round toward its target.
    Bring(0, Vec3(0, 0, -3));
    ASSERT_TRUE(Until([&] { return hider[0]->caught > 0; }));
    EXPECT_TRUE(bot->IsAttacking);
    EXPECT_EQ(bot->m_Animator->CurrentState(), "Attack");
    const int caught0 = hider[0]->caught;
    // The trace names the seeker that looked and where its cone's apex stood, which the bot
    // has left by at most a frame's walk since.
    ASSERT_EQ(f.Kind("catch").size(), 1u);
    const auto sight = nlohmann::json::parse(f.Kind("catch")[0]);
    EXPECT_EQ(sight["seeker"], "Bot");
    EXPECT_EQ(sight["hider"], "H0");
    const Vec3 apex = bot->RadarView->Object().Position();
    const Vec3 seen(sight["apex"][0], sight["apex"][1], sight["apex"][2]);
    EXPECT_LT(Vec3::Distance(seen, apex), 0.15f);

    // Two more walk into the cone during the attack: one can be hit, the ghost cannot. The
    // target steps aside and the bot only turns after it, setting no new goal.
    const Vec3 ahead = B().Forward();
    const Vec3 goal = bot->TargetingPos;
    Bring(1, ahead * 2);
    Bring(2, ahead * 2.5f + B().Right() * 0.3f);
    hider[2]->IsHideOnRadar = true;
    hider[0]->Object().SetPosition(hider[0]->Object().Position() + B().Right() * 0.5f);
    f.Frames(2);
    EXPECT_EQ(bot->TargetingPos, goal);
    EXPECT_EQ(hider[1]->caught, 0);  // no second catch while an attack plays
    EXPECT_EQ(hider[0]->caught, caught0);
    // Then the target gets away before the hit.
    hider[0]->Object().SetPosition(B().Position() - ahead * 6);

    ASSERT_TRUE(Until([&] { return hider[1]->hits > 0; }, 30));
    ASSERT_EQ(f.Kind("kill").size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(f.Kind("kill")[0])["hider"], "H1");
    EXPECT_EQ(hider[0]->hits, 0);  // scared, not hit
    EXPECT_EQ(hider[2]->hits, 0);  // the cone shows it, but ghosts are spared
    EXPECT_EQ(hider[1]->hits, 1);

    // After the attack the bot passes through Idle and Move and picks the chase up again.
    ASSERT_TRUE(Until([&] { return !bot->IsAttacking; }, 40));
    EXPECT_TRUE(In(EnemyIdleState::Instance()));
    f.Frames(3);
    EXPECT_TRUE(In(EnemyChaseState::Instance()));
    EXPECT_EQ(bot->eTarget.get(), hider[0]);
}

TEST_F(SeekBotTest, AColliderOnTheHidersLayerWithoutAnActorIsSkipped) {
    bot->m_MoveSpeed = 0;  // standing still, so both stay in view until the hit
    Run();
    f.Frames(2);
    SceneObject* stray = f.rt->CreateObject("Stray");
    stray->layer = physics->NameToLayer("Enemy");
    stray->SetPosition(Vec3(0, 0.5f, 1.5f));
    stray->AddComponent<SphereCollider>();
    Bring(0, Vec3(0, 0, 3.5f));  // a real hider behind it on the same line
    ASSERT_TRUE(Until([&] { return hider[0]->caught > 0; }, 5));
    EXPECT_TRUE(bot->IsAttacking);
    bot->TakeDamage();  // the hit moment, while both are still in view
    EXPECT_EQ(hider[0]->hits, 1);
}

TEST_F(SeekBotTest, GivesAChaseUp) {
    struct Case {
        const char* what;
        void (*change)(FakeHider&);
        State<BaseEntity>* next;
    };
    const Case cases[] = {
        {"target hides", [](FakeHider& h) { h.IsHideOnRadar = true; }, EnemyIdleState::Instance()},
        {"target out of range",
         [](FakeHider& h) { h.Object().SetPosition(h.Object().Position() * 2.5f); },
         EnemyIdleState::Instance()},
        {"target dies, still listed", [](FakeHider& h) { h.IsDie = true; },
         EnemyMoveState::Instance()},
        {"target dies and leaves",
         [](FakeHider& h) {
             h.IsDie = true;
             GameManager::instance->UnRegisterEntity(&h);
         },
         EnemyMoveState::Instance()},
        {"target destroyed", [](FakeHider& h) { Engine::Get().Destroy(&h.Object()); },
         EnemyMoveState::Instance()},
    };
    Run();
    f.Frames(2);
    for (const Case& c : cases) {
        FakeHider& h = *hider[0];
        h.IsDie = false;
        h.IsHideOnRadar = false;
        Bring(0, Vec3(0, 0, -6));  // behind, out of the cone
        B().SetRotation(Quat());
        ASSERT_TRUE(Until([&] { return In(EnemyChaseState::Instance()); })) << c.what;
        f.Frames(1);
        ASSERT_EQ(bot->eTarget.get(), &h) << c.what;
        c.change(h);
        f.Frames(1);
        EXPECT_TRUE(In(c.next)) << c.what;
        if (&c == &cases[std::size(cases) - 1]) break;  // the last case freed h
        EXPECT_EQ(h.caught, 0) << c.what;
        if (c.next == EnemyIdleState::Instance()) {
            // Nothing to find: the bot is back on patrol and does not chase again.
            f.Frames(30);
            EXPECT_FALSE(In(EnemyChaseState::Instance())) << c.what;
        }
        gm->m_EnemyInScene.clear();
        f.Frames(2);
    }
}

TEST_F(SeekBotTest, DeadHidersAreNeitherChasedNorCaughtNorHit) {
    Run();
    f.Frames(2);
    Bring(0, Vec3(0, 0, 2));  // in the cone, but already dead
    hider[0]->IsDie = true;
    f.Frames(20);
    EXPECT_FALSE(In(EnemyChaseState::Instance()));
    bot->TakeDamage();
    EXPECT_EQ(hider[0]->caught + hider[0]->hits, 0);
}

TEST_F(SeekBotTest, EndOfMatchStopsTheBotAndItsCone) {
    Run();
    f.Frames(2);
    Bring(0, Vec3(0, 0, 2));
    ASSERT_TRUE(Until([&] { return bot->IsAttacking; }));
    gm->IsRunGame = false;
    bot->OnStopMove();
    EXPECT_TRUE(In(EnemyIdleState::Instance()));
    EXPECT_FALSE(bot->IsMoving);
    EXPECT_FALSE(bot->m_AI->enabled);
    EXPECT_FALSE(bot->RadarView->Object().ActiveSelf());
    // The hit of an attack cut short by the end lands on nobody.
    f.Frames(60);
    EXPECT_EQ(hider[0]->hits, 0);
    EXPECT_TRUE(In(EnemyIdleState::Instance()));
    const Vec3 at = B().Position();
    f.Frames(20);
    EXPECT_EQ(B().Position(), at);
}

}  // namespace
}  // namespace vorla
