// The player hider: the head start, pickups, fright, death, revive, teleport and the win.
#include "actors/hide_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/actors_fixture.h"
#include "actors/auto_destroy.h"
#include "actors/booster_control.h"
#include "core/physics.h"
#include "core/scene_object.h"
#include "flow/game_manager.h"
#include "flow/match_outlets.h"
#include "host/anim/animation_system.h"
#include "host/physics/bullet_physics.h"
#include "host/pool/object_pools.h"
#include "host/prefs/pref_store.h"
#include "host/scene/runtime_fixture.h"
#include "progress/game_data.h"

namespace vorla {
namespace {

// Fifty frames a second: the frame counts in these tests are seconds times 50, and a step at base
// speed is 4 * 0.02 = 0.08.
constexpr double kDt = 1.0 / 50;

// Counts what the match and the hider ask of the parts that are not there yet.
class CountingOutlets final : public MatchOutlets {
public:
    void ChangeOffsetRun() override { ++runOffsets; }
    // Keeps each call's flag, so a test can check both how often the lose popup was asked for and
    // whether it offered a revive.
    void OnShowPopupLose(bool revive) override { loses.push_back(revive); }
    void OnShowPopupWin() override { ++wins; }
    int runOffsets = 0;
    int wins = 0;
    std::vector<bool> loses;
};

// Sits on the collect effect and notes what the hider had already gained when it appeared.
class CollectWitness : public Component {
public:
    struct Seen {
        int gold = 0;
        int keys = 0;
        float rate = 0;
        bool ghost = false;
        bool boosted = false;
    };
    // Static because the pool builds the component from a template and the test has no instance to
    // hand the hider to. TearDown clears both members so that nothing carries over into the next
    // test.
    static inline HideControl* hider = nullptr;
    static inline std::vector<Seen> seen;
    void OnActivated() override {
        // Only the pickup test sets a hider; in the others the effect appears and nothing is
        // noted.
        if (hider == nullptr || GameData::instance == nullptr) return;
        const BoosterControl* b = hider->BoosterController.get();
        seen.push_back({GameData::instance->GetGold(), GameData::instance->GetBoxKey(),
                        hider->SpeedRate, hider->IsHideOnRadar,
                        b != nullptr && (!b->IsOffBoosterSpeed() || !b->IsOffBoosterSpeedX2() ||
                                         !b->IsOffBoosterGhoost())});
    }
};

// A hide-mode match with the player hider at (2, 0, 2) on open ground, nothing else.
class HideControlTest : public ::testing::Test {
protected:
    // Types are registered before Make, and the services and outlets are in place before the first
    // frame. The hider is initialised only after that frame, once it and the manager have been
    // found.
    void SetUp() override {
        RegisterPhysicsComponents(f.registry);
        RegisterAnimationComponents(f.registry);
        f.registry.Register<GameData>("GameData");
        f.registry.Register<GameManager>("GameManager");
        f.registry.Register<BoosterControl>("BoosterControl");
        f.registry.Register<HideControl>("HideControl");
        f.registry.Register<AutoDestroy>("AutoDestroy");
        f.registry.Register<CollectWitness>("CollectWitness");
        // Scare, Die and Win can be entered from any state, but Die is left only through IsRevive.
        // IsMove drives no transition, so a walking hider's animator stays in "Idle".
        ASSERT_FALSE(animations.Add("Hider", "Hider.json", R"({
            "parameters": {"IsMove": "bool", "IsScare": "trigger", "IsScareExit": "trigger",
                           "IsDie": "trigger", "IsRevive": "trigger", "IsWin": "trigger"},
            "states": [{"name": "Idle"}, {"name": "Scare"}, {"name": "Die"}, {"name": "Win"}],
            "transitions": [{"from": "Any", "to": "Scare", "when": {"IsScare": true}},
                            {"from": "Scare", "to": "Idle", "when": {"IsScareExit": true}},
                            {"from": "Any", "to": "Die", "when": {"IsDie": true}},
                            {"from": "Die", "to": "Idle", "when": {"IsRevive": true}},
                            {"from": "Any", "to": "Win", "when": {"IsWin": true}}]})"));
        RuntimeOptions o;
        o.dt = kDt;
        // The hider starts at height 3 so that InitEntity's drop to the ground shows. No
        // navigation is installed, since the stick moves this hider.
        f.Make({{"Main", R"({"objects": [
                    {"name": "GameData", "components": [{"type": "GameData"}]},
                    {"name": "GameManager", "components": [{"type": "GameManager"}]},
                    {"name": "Hider", "tag": "Player", "layer": "Enemy",
                     "position": [2, 3, 2], "components": [
                        {"type": "CharacterMover"},
                        {"type": "Animator", "fields": {"controller": "Hider"}},
                        {"type": "BoosterControl"},
                        {"type": "HideControl"}]}]})"},
                {"Map 1", R"({"objects": []})"}},
               {{"CoinCollect", R"({"name": "CoinCollect", "components": [
                    {"type": "AutoDestroy"}, {"type": "CollectWitness"}]})"},
                {"BloodExplosion", testing::EffectTemplates({"BloodExplosion"})[0].second}},
               o);
        physics = InstallPhysics(*f.rt, f.content->Settings());
        anim = InstallAnimation(*f.rt, animations);
        pools = testing::InstallEffectPool(f, {"CoinCollect", "BloodExplosion"});
        ASSERT_NE(pools, nullptr);
        f.rt->AddService<Prefs>(prefs.get());
        MatchOutlets::instance = &outlets;
        f.Frames(1);
        hider = f.rt->FindFirst<HideControl>();
        ASSERT_NE(hider, nullptr);
        gm = GameManager::instance;
        ASSERT_NE(gm, nullptr);
        // What spawning does for the player hider in hide mode.
        hider->InitEntity();
        gm->RegisterEntity(hider);
        gm->m_HideCache = &hider->Object();
        gm->m_ControlType = ControlType::Hide;
        // Thirty seconds leave room for the longest test; the one about winning shortens the clock
        // before it starts the match.
        gm->m_GameTime = 30;
    }
    void TearDown() override {
        // The outlets are a member of the fixture, so the global pointer must be cleared before
        // they are destroyed.
        MatchOutlets::instance = nullptr;
        CollectWitness::hider = nullptr;
        CollectWitness::seen.clear();
    }

    SceneObject& H() const { return hider->Object(); }
    // The value stays until it is set again, so a test that pushes the stick once keeps walking
    // through the frames that follow.
    void Stick(float h, float v) { f.input.SetStick("Movement", h, v); }
    bool In(State<BaseEntity>* s) const { return hider->GetStateMachine().isInState(s); }
    // Starts the match and runs to the end of its countdown.
    void Run() {
        // StartGame only begins the countdown. The loop allows it 300 frames, 6 s, so a match that
        // never starts fails the test instead of hanging it.
        gm->StartGame();
        for (int i = 0; i < 300 && !gm->IsGameRunning(); ++i)
            f.Frames(1);
        ASSERT_TRUE(gm->IsGameRunning());
    }
    // Distance walked over one frame.
    float Step() {
        // The straight line between the positions before and after the frame; at base speed it is
        // 0.08, and zero when the hider is held.
        Vec3 before = H().Position();
        f.Frames(1);
        return Vec3::Distance(before, H().Position());
    }
    // The active pooled effects of one kind, by where they stand.
    std::vector<Vec3> Effects(const std::string& name) {
        std::vector<Vec3> at;
        f.rt->FindFirstMatching(
            [&](Component& c) {
                // Effects that went back to the pool are inactive and must not count. The name is
                // matched as a part, so a pooled copy may carry more than the template's name.
                if (dynamic_cast<AutoDestroy*>(&c) && c.Object().ActiveInHierarchy() &&
                    c.Object().name.find(name) != std::string::npos)
                    at.push_back(c.Object().Position());
                // Never accepting a match keeps the search going, so every component is looked at.
                return false;
            },
            false);
        return at;
    }
    bool Registered() const {
        return std::any_of(gm->m_EnemyInScene.begin(), gm->m_EnemyInScene.end(),
                           [&](const Ref<BaseEntity>& r) { return r.get() == hider; });
    }

    // Destruction runs in reverse order, so keep the runtime first and the animation library ahead
    // of the animation system: each then outlives what was installed with it.
    testing::RuntimeFixture f;
    AnimationLibrary animations;
    std::unique_ptr<BulletPhysics> physics;
    std::unique_ptr<AnimationSystem> anim;
    std::unique_ptr<HostObjectPools> pools;
    std::unique_ptr<PrefStore> prefs = PrefStore::InMemory();
    CountingOutlets outlets;
    HideControl* hider = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(HideControlTest, WalksFromTheCountdownOnButNotBeforeTheMatchStarts) {
    EXPECT_FLOAT_EQ(H().Position().y, 0);
    // The push has a length of 0.5 and the direction (0.6, -0.8), so the checks below can tell
    // full speed from a speed scaled by the stick.
    Stick(0.3f, -0.4f);
    // Time on the clock but no match yet: the stick is not on screen.
    f.Frames(3);
    EXPECT_TRUE(In(EnemyMoveState::Instance()));
    EXPECT_EQ(H().Position(), Vec3(2, 0, 2));
    EXPECT_FALSE(hider->IsFogTrailPlaying());

    gm->StartGame();
    f.Frames(1);
    ASSERT_FALSE(gm->IsGameRunning());  // still counting down, yet the hider walks
    Vec3 before = H().Position();
    // The first frame only begins the countdown; this second one is measured.
    f.Frames(1);
    Vec3 step = H().Position() - before;
    EXPECT_NEAR(step.Magnitude(), 4 * kDt, 1e-4);  // a small push walks at full speed
    EXPECT_NEAR(Vec3::Angle(step, Vec3(0.6f, 0, -0.8f)), 0, 0.05f);
    EXPECT_TRUE(hider->IsMoving);
    EXPECT_TRUE(hider->IsFogTrailPlaying());
    EXPECT_GT(outlets.runOffsets, 0);
    // The body turns over several frames, while the walk follows the stick at once; thirty frames
    // let the turn finish.
    f.Frames(30);
    EXPECT_NEAR(Vec3::Angle(H().Forward(), Vec3(0.6f, 0, -0.8f)), 0, 0.05f);

    Stick(0, 0);
    before = H().Position();
    f.Frames(1);
    EXPECT_EQ(H().Position(), before);
    EXPECT_FALSE(hider->IsMoving);
    EXPECT_FALSE(hider->IsFogTrailPlaying());
    EXPECT_EQ(hider->TargetingPos, Vec3());
}

TEST_F(HideControlTest, PickupsByTag) {
    struct Case {
        const char* tag;
        bool collected;
        int gold;
        int keys;
        float rate;
        bool ghost;
    };
    // The columns after the tag are: collected or not, gold gained, keys gained, speed rate, and
    // hidden on the radar. "Booster_Box" is collected but changes none of these, and an untagged
    // trigger is left alone.
    const Case cases[] = {{"Coin", true, 1, 0, 1, false},
                          {"Key", true, 0, 1, 1, false},
                          {"Booster_Speed", true, 0, 0, 1.3f, false},
                          {"Booster_SpeedX2", true, 0, 0, 1.6f, false},
                          {"Booster_Ghost", true, 0, 0, 1, true},
                          {"Booster_Box", true, 0, 0, 1, false},
                          {"Untagged", false, 0, 0, 1, false}};
    gm->StartGame();  // pickups work during the countdown too
    CollectWitness::hider = hider;
    for (const Case& c : cases) {
        CollectWitness::seen.clear();
        hider->BoosterController->ForceCancleAllBooster();
        f.Frames(120);  // boosts wear off and the last effect returns to its pool
        // Makes sure that the last case's boost is gone, or its rate would be taken for this
        // pickup's.
        ASSERT_FLOAT_EQ(hider->SpeedRate, 1);
        ASSERT_FALSE(hider->IsHideOnRadar);
        const int gold = GameData::instance->GetGold();
        const int keys = GameData::instance->GetBoxKey();
        SceneObject* pickup = f.rt->CreateObject("Pickup");
        pickup->tag = c.tag;
        // Half a unit above the feet puts the trigger inside the hider's body, so the next frame
        // reports the touch.
        pickup->SetPosition(H().Position() + Vec3(0, 0.5f, 0));
        pickup->AddComponent<BoxCollider>()->isTrigger = true;
        // The reference turns empty when the object is destroyed, so it can be asked afterwards,
        // as the raw pointer cannot.
        Ref<SceneObject> alive(pickup);
        f.Frames(1);
        EXPECT_EQ(!alive, c.collected) << c.tag;
        std::vector<Vec3> effects = Effects("CoinCollect");
        ASSERT_EQ(effects.size(), c.collected ? 1u : 0u) << c.tag;
        if (c.collected) {
            EXPECT_EQ(effects[0], H().Position() + Vec3(0, 0.5f, 0)) << c.tag;
            // The effect shows before the gain lands.
            ASSERT_EQ(CollectWitness::seen.size(), 1u) << c.tag;
            const CollectWitness::Seen& w = CollectWitness::seen[0];
            // The witness must have seen the balance from before the touch; a gain paid first
            // would show up here as one more.
            EXPECT_EQ(w.gold, gold) << c.tag;
            EXPECT_EQ(w.keys, keys) << c.tag;
            EXPECT_FLOAT_EQ(w.rate, 1) << c.tag;
            EXPECT_FALSE(w.ghost) << c.tag;
            EXPECT_FALSE(w.boosted) << c.tag;
        }
        // Gold and keys pile up across the cases, so the difference is compared and not the total.
        EXPECT_EQ(GameData::instance->GetGold() - gold, c.gold) << c.tag;
        EXPECT_EQ(GameData::instance->GetBoxKey() - keys, c.keys) << c.tag;
        EXPECT_FLOAT_EQ(hider->SpeedRate, c.rate) << c.tag;
        EXPECT_EQ(hider->IsHideOnRadar, c.ghost) << c.tag;
        // An ignored pickup would still lie on the hider in the next case, so it is removed here.
        if (alive) f.rt->Destroy(pickup);
    }
}

TEST_F(HideControlTest, BoostsLastTheirTimerAndASecondGhostRefillsIt) {
    // A fresh pad each time: a collected one is destroyed.
    auto collect = [&](const char* tag) {
        // The touch is reported to the hider directly, so collecting takes no frame and the timers
        // can be counted exactly.
        SceneObject* pad = f.rt->CreateObject("Pad");
        pad->tag = tag;
        hider->OnTouchBegin(*pad->AddComponent<BoxCollider>());
    };
    BoosterControl& booster = *hider->BoosterController;
    Run();
    collect("Booster_SpeedX2");
    collect("Booster_Speed");  // replaces the double speed at once
    EXPECT_FLOAT_EQ(hider->SpeedRate, 1.3f);
    EXPECT_TRUE(booster.IsOffBoosterSpeedX2());
    Stick(1, 0);
    // One frame lets the new stick and rate take hold before the step is measured: 4 * 1.3 * 0.02
    // = 0.104.
    f.Frames(1);
    EXPECT_NEAR(Step(), 4 * 1.3f * kDt, 1e-4);

    collect("Booster_Ghost");
    f.Frames(150);  // 3 s in, a second ghost fills the timer again
    collect("Booster_Ghost");
    f.Frames(200);  // 4 s more: past the first ghost's end, inside the second's
    EXPECT_TRUE(hider->IsHideOnRadar);
    EXPECT_FLOAT_EQ(hider->SpeedRate, 1);  // the speed boost ran out meanwhile
    EXPECT_NEAR(Step(), 4 * kDt, 1e-4);
    int frames = 0;
    // The loop stops after 200 frames, so a ghost that never ends fails the check below instead of
    // hanging the test.
    while (!booster.IsOffBoosterGhoost() && frames++ < 200)
        f.Frames(1);
    // The timer ends first and the hider's look follows at its next Tick, hence one more frame.
    f.Frames(1);
    EXPECT_FALSE(hider->IsHideOnRadar);
}

TEST_F(HideControlTest, ACatchFreezesForTwoSecondsOnceAndTheStickIsIgnored) {
    Run();
    Stick(1, 0);
    f.Frames(2);
    ASSERT_TRUE(hider->IsFogTrailPlaying());
    hider->OnCatchByPlayer();
    EXPECT_TRUE(In(EnemyScareState::Instance()));
    EXPECT_FALSE(hider->IsFogTrailPlaying());
    EXPECT_FLOAT_EQ(hider->ScareTime, 2);
    Vec3 at = H().Position();
    // 50 frames, a second catch and 48 more make 98 frames, 1.96 s: still frightened. A catch that
    // restarted the timer would keep the hider frozen for about another second and fail the checks
    // after the next three frames.
    f.Frames(50);
    hider->OnCatchByPlayer();  // caught again mid-fright: the fright is not prolonged
    f.Frames(48);
    EXPECT_EQ(H().Position(), at);
    EXPECT_TRUE(In(EnemyScareState::Instance()));
    EXPECT_EQ(hider->m_Animator->CurrentState(), "Scare");
    f.Frames(3);  // a hundred float steps of 0.02 leave a hair above zero: one frame more
    EXPECT_TRUE(In(EnemyMoveState::Instance()));
    EXPECT_FALSE(hider->IsScare);
    EXPECT_FLOAT_EQ(hider->ScareTime, 2);
    // The stick was held throughout, so the hider walks on without a new push.
    EXPECT_GT(Step(), 0);
}

TEST_F(HideControlTest, TheHitKillsOnceAndAReviveBringsItBackWhereItFell) {
    Run();
    BoosterControl& booster = *hider->BoosterController;
    // Gives the revive something to keep: the time left on this boost is compared before and after
    // it.
    booster.CollectSpeed();
    Stick(1, 0);
    f.Frames(10);
    hider->OnCatchByPlayer();  // as the seeker does: the catch, then its attack lands
    f.Frames(10);
    // Taken in mid-fright, when the hider stands still, so it is also the place where the blow
    // lands.
    const Vec3 fell = H().Position();
    hider->OnTakenDamage();
    hider->OnTakenDamage();  // the same blow seen twice
    EXPECT_TRUE(In(EnemyDeadState::Instance()));
    EXPECT_TRUE(hider->IsDie);
    EXPECT_FALSE(hider->IsScare);
    EXPECT_FALSE(hider->IsFogTrailPlaying());
    EXPECT_FALSE(Registered());
    EXPECT_EQ(gm->KilledCount, 1);
    EXPECT_TRUE(gm->IsControlDead);
    EXPECT_TRUE(gm->IsPause);
    f.Frames(1);
    // Comparing whole lists checks both the place, one unit above the body, and that the second
    // blow added no second effect.
    EXPECT_EQ(Effects("BloodExplosion"), std::vector<Vec3>{fell + Vec3(0, 1, 0)});
    // The lose popup may come some time after the death; 60 frames, 1.2 s, leave room for it and
    // would also show a second one.
    f.Frames(60);
    EXPECT_EQ(outlets.loses, std::vector<bool>{true});  // one lose, with the revive offer
    EXPECT_EQ(H().Position(), fell);
    EXPECT_EQ(hider->m_Animator->CurrentState(), "Die");
    hider->OnCatchByPlayer();  // the dead are not frightened
    EXPECT_TRUE(In(EnemyDeadState::Instance()));
    // Read right before the revive and compared before another frame runs, so any difference would
    // come from the revive itself.
    const float speedLeft = booster.SpeedTime;

    gm->OnHideModeRevive();
    EXPECT_FALSE(hider->IsDie);
    EXPECT_TRUE(In(EnemyIdleState::Instance()));
    EXPECT_TRUE(Registered());
    EXPECT_EQ(H().Position(), fell);
    EXPECT_FLOAT_EQ(booster.SpeedTime, speedLeft);
    // The revive leaves the hider idle; with the match going on again, one frame is enough to
    // return it to moving.
    f.Frames(1);
    EXPECT_TRUE(In(EnemyMoveState::Instance()));
    EXPECT_EQ(hider->m_Animator->CurrentState(), "Idle");
    EXPECT_GT(Step(), 0);
}

TEST_F(HideControlTest, TeleportHoldsTheStickForHalfASecond) {
    Run();
    Stick(1, 0);
    f.Frames(1);
    // The height of 7 is given on purpose: the hider must land at y 0, not at the height asked
    // for.
    hider->OnTeleport(Vec3(-6, 7, -6));
    EXPECT_EQ(H().Position(), Vec3(-6, 0, -6));
    EXPECT_FALSE(hider->IsFogTrailPlaying());
    f.Frames(20);  // 0.4 s
    EXPECT_EQ(H().Position(), Vec3(-6, 0, -6));
    EXPECT_TRUE(In(EnemyIdleState::Instance()));
    // Thirty frames in all, 0.6 s, so the half second of holding is over and the stick, still
    // pushed to the right, has raised x.
    f.Frames(10);
    EXPECT_TRUE(In(EnemyMoveState::Instance()));
    EXPECT_GT(H().Position().x, -6);
}

TEST_F(HideControlTest, SurvivingTheClockWinsAndTheBoostsEndTheNextFrame) {
    // Set before Run, so the match is over one second after its countdown.
    gm->m_GameTime = 1;
    Run();
    Stick(1, 0);
    SceneObject* pad = f.rt->CreateObject("Pad");
    Collider& touch = *pad->AddComponent<BoxCollider>();
    pad->tag = "Booster_SpeedX2";
    hider->OnTouchBegin(touch);
    pad->tag = "Booster_Ghost";
    hider->OnTouchBegin(touch);
    int frames = 0;
    // The clock needs about 50 frames; the limit of 200 only keeps a clock that never stops from
    // hanging the test.
    while (gm->IsGameRunning() && frames++ < 200)
        f.Frames(1);
    ASSERT_FALSE(gm->IsGameRunning());
    // The win cancelled every booster at once; the look and speed follow at the next Tick.
    EXPECT_TRUE(hider->BoosterController->IsOffBoosterSpeedX2());
    EXPECT_TRUE(hider->BoosterController->IsOffBoosterGhoost());
    f.Frames(1);
    EXPECT_FLOAT_EQ(hider->SpeedRate, 1);
    EXPECT_FALSE(hider->IsHideOnRadar);
    EXPECT_TRUE(In(EnemyIdleState::Instance()));
    // Winning turns the hider to face -z, although the stick still points to +x.
    EXPECT_NEAR(Vec3::Angle(H().Forward(), Vec3(0, 0, -1)), 0, 0.01f);
    EXPECT_EQ(hider->m_Animator->CurrentState(), "Win");
    Vec3 at = H().Position();
    f.Frames(150);  // no time left: the stick walks nobody
    EXPECT_EQ(H().Position(), at);
    // Checked after three more seconds, so a win reported again on later frames would be counted
    // too.
    EXPECT_EQ(outlets.wins, 1);
    EXPECT_TRUE(outlets.loses.empty());
}

}  // namespace
}  // namespace vorla
