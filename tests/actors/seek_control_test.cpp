// The player seeker: walking by the stick, catching and killing through the cone, pickups.
#include "actors/seek_control.h"

#include <gtest/gtest.h>

#include <string>

#include "actors/actors_fixture.h"
#include "actors/auto_destroy.h"
#include "actors/booster_control.h"
#include "actors/radar_view.h"
#include "core/physics.h"
#include "core/scene_object.h"
#include "flow/game_manager.h"
#include "host/anim/animation_system.h"
#include "host/physics/bullet_physics.h"
#include "host/pool/object_pools.h"
#include "host/prefs/pref_store.h"
#include "host/scene/runtime_fixture.h"
#include "progress/game_data.h"

namespace vorla {
namespace {

using testing::FakeHider;

constexpr double kDt = 1.0 / 50;

// A seeker at the origin facing +z, its cone (2.5 wide each side, 4.5 deep) half a unit up,
// a match that runs, and hiders parked far off until a test walks them in.
class SeekControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsComponents(f.registry);
        RegisterAnimationComponents(f.registry);
        f.registry.Register<GameData>("GameData");
        f.registry.Register<GameManager>("GameManager");
        f.registry.Register<BoosterControl>("BoosterControl");
        f.registry.Register<RadarView>("RadarView");
        f.registry.Register<SeekControl>("SeekControl");
        f.registry.Register<AutoDestroy>("AutoDestroy");
        f.registry.Register<FakeHider>("FakeHider");
        // The hit lands 0.4 s into the attack and the attack ends at 0.9 s.
        ASSERT_FALSE(animations.Add("Seeker", "Seeker.json", R"({
            "parameters": {"IsMove": "bool", "IsAttack": "trigger", "IsWin": "trigger",
                           "IsLose": "trigger"},
            "states": [{"name": "Idle"},
                       {"name": "Attack", "length": 1, "loop": false, "events": [
                           {"time": 0.4, "name": "TakeDamage"},
                           {"time": 0.9, "name": "AttackFinish"}]},
                       {"name": "Win"}, {"name": "Lose"}],
            "transitions": [{"from": "Any", "to": "Attack", "when": {"IsAttack": true}},
                            {"from": "Attack", "to": "Idle", "exitTime": 1},
                            {"from": "Any", "to": "Win", "when": {"IsWin": true}},
                            {"from": "Any", "to": "Lose", "when": {"IsLose": true}}]})"));
        const std::string hiders = testing::ParkedHiders(5, 30, 30);
        RuntimeOptions o;
        o.dt = kDt;
        f.Make({{"Main", R"({"objects": [
                    {"name": "GameData", "components": [{"type": "GameData"}]},
                    {"name": "GameManager", "components": [{"type": "GameManager"}]},
                    {"name": "Seeker", "tag": "Player", "layer": "Player",
                     "position": [0, 3, 0], "components": [
                        {"type": "CharacterMover"},
                        {"type": "Animator", "fields": {"controller": "Seeker"}},
                        {"type": "BoosterControl"},
                        {"type": "SeekControl", "fields": {"OffsetY": 0, "RadarView": "Seeker/Radar"}}],
                     "children": [{"name": "Radar", "position": [0, 0.5, 0],
                                   "components": [{"type": "RadarView"}]}]})" +
                             hiders + "]}"},
                {"Map 1", R"({"objects": []})"}},
               testing::EffectTemplates({"CoinCollect"}), o);
        physics = InstallPhysics(*f.rt, f.content->Settings());
        anim = InstallAnimation(*f.rt, animations);
        pools = testing::InstallEffectPool(f, {"CoinCollect"});
        ASSERT_NE(pools, nullptr);
        f.rt->AddService<Prefs>(prefs.get());
        f.Frames(1);
        seeker = f.rt->FindFirst<SeekControl>();
        testing::FindParkedHiders(*f.rt, "Main", hider);
        ASSERT_NE(seeker, nullptr);
        for (FakeHider* h : hider)
            ASSERT_NE(h, nullptr);
        ASSERT_NE(GameManager::instance, nullptr);
        GameManager::instance->IsRunGame = true;
        seeker->InitEntity();
        f.Frames(2);  // out of Idle and into Move
    }
    SceneObject& S() const { return seeker->Object(); }
    void Stick(float h, float v) { f.input.SetStick("Movement", h, v); }
    void Put(int i, Vec3 at) { hider[i]->Object().SetPosition(at); }
    template <class F>
    bool Until(F done, int limit = 200) {
        return testing::RunUntil(f, done, limit);
    }

    testing::RuntimeFixture f;
    AnimationLibrary animations;
    std::unique_ptr<BulletPhysics> physics;
    std::unique_ptr<AnimationSystem> anim;
    std::unique_ptr<HostObjectPools> pools;
    std::unique_ptr<PrefStore> prefs = PrefStore::InMemory();
    SeekControl* seeker = nullptr;
    FakeHider* hider[5] = {};
};

TEST_F(SeekControlTest, SetUpStandsAtOffsetAndEntersMoveWithTheRadarOn) {
    EXPECT_FLOAT_EQ(S().Position().y, 0);
    EXPECT_TRUE(seeker->GetStateMachine().isInState(EnemyMoveState::Instance()));
    EXPECT_TRUE(seeker->RadarView->Object().ActiveSelf());
    EXPECT_FLOAT_EQ(seeker->SpeedRate, 1);
}

TEST_F(SeekControlTest, WalksAtFullSpeedWhereTheStickPointsAndTurnsAtTheCap) {
    Stick(0.3f, -0.4f);  // a small push still walks at full speed
    Vec3 before = S().Position();
    Quat facing = S().Rotation();
    f.Frames(1);
    Vec3 step = S().Position() - before;
    EXPECT_NEAR(step.Magnitude(), 4 * kDt, 1e-4);
    EXPECT_NEAR(Vec3::Angle(step, Vec3(0.6f, 0, -0.8f)), 0, 0.05f);
    EXPECT_NEAR(Quat::Angle(facing, S().Rotation()), 400 * kDt, 1e-2);
    EXPECT_TRUE(seeker->IsMoving);
    f.Frames(30);
    EXPECT_NEAR(Vec3::Angle(S().Forward(), Vec3(0.6f, 0, -0.8f)), 0, 0.05f);

    // Let go: it stops in that very frame and keeps its heading.
    Stick(0, 0);
    before = S().Position();
    facing = S().Rotation();
    f.Frames(2);
    EXPECT_EQ(S().Position(), before);
    EXPECT_EQ(S().Rotation(), facing);
    EXPECT_FALSE(seeker->IsMoving);
    EXPECT_FALSE(seeker->m_Animator->GetBool("IsMove"));
    EXPECT_EQ(seeker->TargetingPos, Vec3());
}

TEST_F(SeekControlTest, CatchesWhatTheConeShowsAndKillsOnlyWhoIsStillThereAtTheHit) {
    // Standing still, the cone still works. The ghost is in view but is not caught.
    Put(0, Vec3(0, 0, 3));
    Put(1, Vec3(0.8f, 0, 2));
    Put(2, Vec3(-0.8f, 0, 2));
    hider[2]->IsHideOnRadar = true;
    f.Frames(1);
    // A hider crossed by several lines is caught once per line.
    const int caught0 = hider[0]->caught;
    const int caught1 = hider[1]->caught;
    EXPECT_GT(caught0, 0);
    EXPECT_GT(caught1, 0);
    EXPECT_EQ(hider[2]->caught, 0);
    EXPECT_TRUE(seeker->IsAttacking);
    EXPECT_EQ(hider[0]->hits, 0);  // never in the frame of the catch

    // While the attack plays nobody new is caught: hider 3 walks in, hider 1 gets away.
    Put(3, Vec3(0, 0, 2));
    Put(1, Vec3(20, 0, 10));
    f.Frames(3);
    EXPECT_EQ(hider[3]->caught, 0);
    EXPECT_EQ(hider[0]->caught, caught0);

    ASSERT_TRUE(Until([&] { return seeker->IsTakingDamage; }));
    EXPECT_EQ(hider[0]->hits, 1);
    EXPECT_EQ(hider[3]->hits, 1);  // killed without having been caught
    EXPECT_EQ(hider[2]->hits, 1);  // the hit spares only the dead, not ghosts
    EXPECT_EQ(hider[1]->hits, 0);  // left the cone in time: only scared

    // Between the hit and the end of the attack, anyone walking in dies on sight.
    Put(4, Vec3(0.4f, 0, 3.5f));
    f.Frames(1);
    EXPECT_EQ(hider[4]->hits, 1);
    EXPECT_EQ(hider[4]->caught, 0);

    ASSERT_TRUE(Until([&] { return !seeker->IsAttacking; }));
    EXPECT_FALSE(seeker->IsTakingDamage);
    // Ready again: the one that got away is caught again, the dead in view are left alone.
    Put(1, Vec3(-0.4f, 0, 1.5f));
    f.Frames(1);
    EXPECT_GT(hider[1]->caught, caught1);
    EXPECT_EQ(hider[0]->caught, caught0);
    EXPECT_TRUE(seeker->IsAttacking);
}

TEST_F(SeekControlTest, ColliderOnTheHidersLayerWithoutAnActorIsSkipped) {
    SceneObject* stray = f.rt->CreateObject("Stray");
    stray->layer = physics->NameToLayer("Enemy");
    stray->SetPosition(Vec3(0, 0.5f, 2));
    stray->AddComponent<SphereCollider>();
    f.Frames(3);
    EXPECT_FALSE(seeker->IsAttacking);
    Put(0, Vec3(0, 0, 3.5f));  // a real hider behind it on the same line is still caught
    f.Frames(1);
    EXPECT_GT(hider[0]->caught, 0);
    EXPECT_TRUE(seeker->IsAttacking);
}

TEST_F(SeekControlTest, PickupsByTag) {
    struct Case {
        const char* tag;
        bool collected;
        int gold;
        int keys;
        float rate;
    };
    const Case cases[] = {{"Coin", true, 1, 0, 1},
                          {"Key", true, 0, 1, 1},
                          {"Booster_Speed", true, 0, 0, 1.3f},
                          {"Booster_SpeedX2", true, 0, 0, 1.6f},
                          {"Booster_Ghost", false, 0, 0, 1},
                          {"Booster_Box", false, 0, 0, 1},
                          {"Untagged", false, 0, 0, 1}};
    auto effects = [&] {
        int n = 0;
        f.rt->FindFirstMatching(
            [&](Component& c) {
                if (dynamic_cast<AutoDestroy*>(&c) && c.Object().ActiveInHierarchy() &&
                    Vec3::Distance(c.Object().Position(), S().Position()) < 1e-3f)
                    ++n;
                return false;
            },
            false);
        return n;
    };
    for (const Case& c : cases) {
        seeker->SpeedRate = 1;
        seeker->BoosterController->ForceCancleAllBooster();
        f.Frames(120);  // the last case's effect goes back to its pool
        const int gold = GameData::instance->GetGold();
        const int keys = GameData::instance->GetBoxKey();
        SceneObject* pickup = f.rt->CreateObject("Pickup");
        pickup->tag = c.tag;
        pickup->SetPosition(S().Position());
        pickup->AddComponent<BoxCollider>()->isTrigger = true;
        Ref<SceneObject> alive(pickup);
        f.Frames(1);
        EXPECT_EQ(!alive, c.collected) << c.tag;
        EXPECT_EQ(effects(), c.collected ? 1 : 0) << c.tag;
        EXPECT_EQ(GameData::instance->GetGold() - gold, c.gold) << c.tag;
        EXPECT_EQ(GameData::instance->GetBoxKey() - keys, c.keys) << c.tag;
        EXPECT_FLOAT_EQ(seeker->SpeedRate, c.rate) << c.tag;
        if (alive) f.rt->Destroy(pickup);
    }
}

TEST_F(SeekControlTest, SpeedBoostersSwapAndTheRateDropsWhenBothTimersRunOut) {
    SceneObject* pad = f.rt->CreateObject("Pickup");
    auto collect = [&](const char* tag) {
        pad->tag = tag;
        seeker->OnTouchBegin(*pad->AddComponent<BoxCollider>());
    };
    BoosterControl& booster = *seeker->BoosterController;
    collect("Booster_SpeedX2");
    collect("Booster_Speed");  // ends the double speed at once
    EXPECT_FLOAT_EQ(seeker->SpeedRate, 1.3f);
    EXPECT_TRUE(booster.IsOffBoosterSpeedX2());
    EXPECT_FALSE(booster.IsOffBoosterSpeed());

    Stick(1, 0);
    f.Frames(1);
    Vec3 before = S().Position();
    f.Frames(1);
    EXPECT_NEAR(Vec3::Distance(before, S().Position()), 4 * 1.3f * kDt, 1e-4);

    pad = f.rt->CreateObject("Pickup2");
    collect("Booster_SpeedX2");
    EXPECT_FLOAT_EQ(seeker->SpeedRate, 1.6f);
    EXPECT_TRUE(booster.IsOffBoosterSpeed());
    ASSERT_TRUE(Until([&] { return booster.IsOffBoosterSpeedX2(); }, 400));
    f.Frames(1);
    EXPECT_FLOAT_EQ(seeker->SpeedRate, 1);
    before = S().Position();
    f.Frames(1);
    EXPECT_NEAR(Vec3::Distance(before, S().Position()), 4 * kDt, 1e-4);
}

TEST_F(SeekControlTest, TeleportHoldsTheStickForHalfASecond) {
    Stick(1, 0);
    f.Frames(1);
    seeker->OnTeleport(Vec3(-6, 7, -6));
    EXPECT_EQ(S().Position(), Vec3(-6, 0, -6));
    f.Frames(20);  // 0.4 s
    EXPECT_EQ(S().Position(), Vec3(-6, 0, -6));
    EXPECT_TRUE(seeker->GetStateMachine().isInState(EnemyIdleState::Instance()));
    f.Frames(10);
    EXPECT_TRUE(seeker->GetStateMachine().isInState(EnemyMoveState::Instance()));
    EXPECT_GT(S().Position().x, -6);
}

TEST_F(SeekControlTest, EndOfMatchStopsTheRadarAndTurnsToTheCamera) {
    Stick(1, 0);
    GameManager::instance->IsRunGame = false;
    Vec3 at = S().Position();
    f.Frames(2);  // a match that does not run walks nobody
    EXPECT_EQ(S().Position(), at);
    seeker->OnStopMove();
    seeker->OnWin();
    f.Frames(2);
    EXPECT_FALSE(seeker->RadarView->Object().ActiveSelf());
    EXPECT_TRUE(seeker->GetStateMachine().isInState(EnemyIdleState::Instance()));
    EXPECT_NEAR(Vec3::Angle(S().Forward(), Vec3(0, 0, -1)), 0, 0.01f);
    EXPECT_EQ(seeker->m_Animator->CurrentState(), "Win");
}

}  // namespace
}  // namespace vorla
