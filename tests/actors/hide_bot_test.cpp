// The hider bot: standing still on level 1, wandering, fleeing the seeker, fright, death and
// the match-end stop, and its reaction to rubbing against another hider.
#include "actors/hide_bot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/actors_fixture.h"
#include "actors/auto_destroy.h"
#include "core/physics.h"
#include "core/scene_object.h"
#include "flow/game_manager.h"
#include "host/anim/animation_system.h"
#include "host/nav/detour_navigation.h"
#include "host/nav/nav_builder.h"
#include "host/physics/bullet_physics.h"
#include "host/pool/object_pools.h"
#include "host/prefs/pref_store.h"
#include "host/scene/runtime_fixture.h"
#include "progress/game_data.h"

namespace vorla {
namespace {

// The frame step handed to the runtime. The tests count time in frames, so kPerSecond has to stay
// 1 / kDt: at 0.02 s, fifty frames make one second.
constexpr double kDt = 1.0 / 50;
constexpr int kPerSecond = 50;

// A 24 x 24 floor around the origin with the bot in its middle, a seeker (a bare object:
// the bot only asks where it is) parked in a corner, another hider tagged "Enemy" parked off
// the map, a match on level 2 whose clock is stopped until a test runs it.
class HideBotTest : public ::testing::Test {
protected:
    // The order matters: component types are registered before Make reads the scene that names
    // them, the services are installed before the first frame, and the bot is initialised last,
    // when the mesh, the level and the manager's fields are in place.
    void SetUp() override {
        RegisterPhysicsComponents(f.registry);
        RegisterNavComponents(f.registry);
        RegisterAnimationComponents(f.registry);
        f.registry.Register<GameData>("GameData");
        f.registry.Register<GameManager>("GameManager");
        f.registry.Register<AutoDestroy>("AutoDestroy");
        f.registry.Register<HideBot>("HideBot");
        // No transition reads IsMove, so a walking bot's animator stays in "Idle". Scare is
        // entered from Idle alone, while Die is reachable from every state, which lets the hit
        // tests kill the bot in mid-fright.
        ASSERT_FALSE(animations.Add("Hider", "Hider.json", R"({
            "parameters": {"IsMove": "bool", "IsScare": "trigger", "IsScareExit": "trigger",
                           "IsDie": "trigger"},
            "states": [{"name": "Idle"}, {"name": "Scare"}, {"name": "Die"}],
            "transitions": [{"from": "Any", "to": "Die", "when": {"IsDie": true}},
                            {"from": "Idle", "to": "Scare", "when": {"IsScare": true}},
                            {"from": "Scare", "to": "Idle", "when": {"IsScareExit": true}}]})"));
        RuntimeOptions o;
        o.dt = kDt;
        // The bot starts at height 2 so that its landing on the floor at y 0 can be observed after
        // InitEntity.
        f.Make({{"Main", R"({"objects": [
                    {"name": "GameData", "components": [{"type": "GameData"}]},
                    {"name": "GameManager", "components": [{"type": "GameManager"}]},
                    {"name": "Seeker", "tag": "Player", "position": [11, 0, 11]},
                    {"name": "Mate", "tag": "Enemy", "layer": "Enemy", "position": [60, 0, 60],
                     "components": [{"type": "SphereCollider", "fields": {"center": [0, 0.5, 0]}}]},
                    {"name": "Bot", "layer": "Enemy", "position": [0, 2, 0], "components": [
                        {"type": "NavMeshAgent"},
                        {"type": "Animator", "fields": {"controller": "Hider"}},
                        {"type": "SphereCollider",
                         "fields": {"center": [0, 0.5, 0], "isTrigger": true}},
                        {"type": "HideBot"}]}]})"},
                {"Map 1", R"({"objects": []})"}},
               testing::EffectTemplates({"BloodExplosion"}), o);
        physics = InstallPhysics(*f.rt, f.content->Settings());
        nav = InstallNavigation(*f.rt);
        anim = InstallAnimation(*f.rt, animations);
        pools = testing::InstallEffectPool(f, {"BloodExplosion"});
        // A pool that did not parse has already failed the test; this stops the set-up before
        // anything uses it.
        ASSERT_NE(pools, nullptr);
        f.rt->AddService<Prefs>(prefs.get());
        NavBuildInput input;
        // A centre of y -0.5 with a half height of 0.5 puts the walkable top at y 0, and half
        // widths of 12 give the 24 x 24 floor.
        input.floorBoxes.push_back({Vec3(0, -0.5f, 0), Vec3(12, 0.5f, 12), Quat()});
        NavBuildResult mesh = BuildNavMesh(input);
        ASSERT_TRUE(mesh) << mesh.error;
        std::string error;
        ASSERT_TRUE(nav->LoadMesh(mesh.navMeshData, &error)) << error;
        f.Frames(1);

        bot = f.rt->FindFirst<HideBot>();
        ASSERT_NE(bot, nullptr);
        gm = GameManager::instance;
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(GameData::instance, nullptr);
        // Level 2 because on level 1 the bot never leaves idle; the test that needs level 1 sets
        // it itself.
        GameData::instance->SetLevel(2);
        for (SceneObject* root : f.rt->FindScene("Main")->Roots()) {
            if (root->name == "Seeker") seeker = root;
            if (root->name == "Mate") mate = root;
        }
        ASSERT_NE(seeker, nullptr);
        ASSERT_NE(mate, nullptr);
        // Nothing spawns characters here, so the fields are filled by hand. A target of 5 stays
        // above the single kill a test makes, and 1000 s outlasts the runs except where a test
        // shortens the clock.
        gm->m_SeekCache = seeker;
        gm->TargetKill = 5;
        gm->m_GameTime = 1000;
        // The bot has to be on the registry first, or the hit test's check that death empties it
        // would prove nothing.
        gm->RegisterEntity(bot);
        bot->InitEntity();
    }

    SceneObject& B() const { return bot->Object(); }
    bool In(State<BaseEntity>* s) const { return bot->GetStateMachine().isInState(s); }
    // Sets the flag directly, so there is no countdown and the bot may act from the next frame.
    void Run() { gm->IsRunGame = true; }
    template <class F>
    bool Until(F done, int limit = 20 * kPerSecond) {
        // The condition is tested before each frame as well, so one that already holds costs no
        // frames. The default limit is 1000 frames, 20 s.
        return testing::RunUntil(f, done, limit);
    }
    // Idling lasts at most 0.1 s, five frames, so ten are ample. It returns false if the bot is
    // still idle, which is why callers assert the result.
    bool EnterMove() {
        Run();
        return Until([&] { return In(EnemyMoveState::Instance()); }, 10);
    }
    int ActiveEffects() {
        int n = 0;
        // The lambda does the counting and returns false each time, so no component is accepted as
        // the match and the search goes through them all.
        f.rt->FindFirstMatching(
            [&](Component& c) {
                if (dynamic_cast<AutoDestroy*>(&c) != nullptr) ++n;
                return false;
            },
            false);
        return n;
    }

    // Members are destroyed in reverse order, so the systems go before the runtime they were
    // installed in and before the animation library. Keep f ahead of them. The raw pointers
    // further down own nothing: the scene does.
    testing::RuntimeFixture f;
    AnimationLibrary animations;
    std::unique_ptr<BulletPhysics> physics;
    std::unique_ptr<DetourNavigation> nav;
    std::unique_ptr<AnimationSystem> anim;
    std::unique_ptr<HostObjectPools> pools;
    std::unique_ptr<PrefStore> prefs = PrefStore::InMemory();
    HideBot* bot = nullptr;
    GameManager* gm = nullptr;
    SceneObject* seeker = nullptr;
    SceneObject* mate = nullptr;
};

TEST_F(HideBotTest, SetUpPutsTheBotIdleOnTheGroundAndItWaitsForTheClock) {
    EXPECT_FLOAT_EQ(B().Position().y, 0);
    EXPECT_TRUE(In(EnemyIdleState::Instance()));
    EXPECT_GE(bot->IdleTime, 0);
    EXPECT_LE(bot->IdleTime, 0.1f);
    EXPECT_FALSE(bot->m_AI->enabled);
    // Two seconds is twenty times the longest idle time, so only the stopped clock can still be
    // holding the bot.
    f.Frames(2 * kPerSecond);
    EXPECT_TRUE(In(EnemyIdleState::Instance()));
}

TEST_F(HideBotTest, LevelOneStandsStillOtherLevelsStartWithinATenthOfASecond) {
    struct Case {
        int level;
        bool moves;
    };
    for (Case c : {Case{1, false}, Case{2, true}, Case{30, true}}) {
        SCOPED_TRACE(c.level);
        GameData::instance->SetLevel(c.level);
        // The cases share one bot. Stopping the clock and calling InitEntity again puts it back to
        // idle, so an earlier level's walk does not leak into the next case.
        gm->IsRunGame = false;
        bot->InitEntity();
        Vec3 start = B().Position();
        Run();
        // 0.1 s of idling is five frames; the change lands in the sixth at the latest.
        f.Frames(6);
        EXPECT_EQ(In(EnemyMoveState::Instance()), c.moves);
        f.Frames(3 * kPerSecond);
        EXPECT_EQ(In(EnemyIdleState::Instance()), !c.moves);
        // The state alone could change without the bot going anywhere, so the distance covered is
        // checked too.
        EXPECT_EQ(Vec3::Distance(B().Position(), start) > 1, c.moves);
    }
}

TEST_F(HideBotTest, WandersFromOneRandomPointToTheNext) {
    ASSERT_TRUE(EnterMove());
    EXPECT_TRUE(bot->IsMoving);
    EXPECT_TRUE(bot->m_AI->enabled);
    EXPECT_TRUE(bot->IsEnableChangeTarget);
    std::vector<Vec3> goals{bot->TargetingPos};
    Vec3 legStart = B().Position();
    // Watches three changes of goal after the first one, giving up after 1500 frames.
    for (int i = 0; i < 30 * kPerSecond && goals.size() < 4; ++i) {
        // Taken before the frame, because the new goal is picked inside it and the bot may already
        // have moved on by the time the change is seen.
        Vec3 here = B().Position();
        f.Frames(1);
        // The position is from before the switching frame, so a step of 4 * 0.02 = 0.08 is allowed
        // on top of the arrival distance 0.15, making 0.23.
        if (bot->TargetingPos != goals.back()) {
            // A new leg begins where the last one ended.
            EXPECT_LE(Vec3::Distance(here, goals.back()), 0.15f + 4 * kDt);
            legStart = here;
            goals.push_back(bot->TargetingPos);
            EXPECT_FLOAT_EQ(bot->TargetingPos.y, 0);
            // A new goal is no nearer than 3, less a hair for rounding, and no farther than 28,
            // measured from where the leg began.
            EXPECT_GE(Vec3::Distance(legStart, bot->TargetingPos), 3 - 1e-3f);
            EXPECT_LE(Vec3::Distance(legStart, bot->TargetingPos), 14 * 2.0f);
            EXPECT_TRUE(In(EnemyMoveState::Instance()));
        }
    }
    EXPECT_EQ(goals.size(), 4u);
    EXPECT_TRUE(bot->m_Animator->GetBool("IsMove"));
}

TEST_F(HideBotTest, FleesOncePerLegToAPointClearOfTheSeeker) {
    ASSERT_TRUE(EnterMove());
    const Vec3 wander = bot->TargetingPos;
    // Within 2.5, but not so close that the point itself gives a false pass.
    Vec3 at = B().Position() + Vec3(2.4f, 0, 0);
    seeker->SetPosition(at);
    f.Frames(1);
    // The flag drops when the flee goal is chosen. While it is down the goal is not changed again,
    // however near the seeker comes.
    EXPECT_FALSE(bot->IsEnableChangeTarget);
    const Vec3 flee = bot->TargetingPos;
    EXPECT_NE(flee, wander);
    EXPECT_GE(Vec3::Distance(flee, at), 4);

    // The seeker dogs it all the way: the goal holds until it is reached.
    bool arrived = Until(
        [&] {
            // Half a unit is far inside the 2.5 that sets off a flee, so a goal that holds here is
            // held by the flag and not by distance.
            seeker->SetPosition(B().Position() + Vec3(0.5f, 0, 0));
            // On arrival the goal and the flag may change in the same frame, so a different goal
            // is accepted only when the flag is back up.
            EXPECT_TRUE(bot->TargetingPos == flee || bot->IsEnableChangeTarget);
            return bot->IsEnableChangeTarget;
        },
        10 * kPerSecond);
    ASSERT_TRUE(arrived);
    EXPECT_LE(Vec3::Distance(B().Position(), flee), 0.15f + 1e-3f);
    // The next leg re-arms the flee, and with the seeker still beside it, it flees again.
    f.Frames(1);
    EXPECT_FALSE(bot->IsEnableChangeTarget);
    EXPECT_GE(Vec3::Distance(bot->TargetingPos, seeker->Position()), 4);
}

TEST_F(HideBotTest, FrightLastsTwoSecondsFromTheFirstCatchMatchRunningOrNot) {
    for (bool running : {true, false}) {
        SCOPED_TRACE(running);
        // EnterMove starts the clock each round; the second round then stops it to show that the
        // fright runs down without a running match.
        ASSERT_TRUE(EnterMove());
        gm->IsRunGame = running;
        bot->OnCatchByPlayer();
        EXPECT_TRUE(In(EnemyScareState::Instance()));
        EXPECT_TRUE(bot->IsScare);
        EXPECT_FALSE(bot->IsMoving);
        EXPECT_FALSE(bot->m_AI->enabled);
        f.Frames(1);
        EXPECT_EQ(bot->m_Animator->CurrentState(), "Scare");
        // Caught again a second in: nothing is refreshed.
        f.Frames(kPerSecond - 1);
        // So far 1 + 49 = 50 frames have passed. With the 48 that follow it is 98, or 1.96 s,
        // still inside the fright. Had this catch restarted the timer, the three frames of grace
        // below would not be enough to leave it.
        bot->OnCatchByPlayer();
        f.Frames(kPerSecond - 2);
        EXPECT_TRUE(In(EnemyScareState::Instance()));
        // Two seconds of frame times may sum to a hair under 2: one frame's grace.
        EXPECT_TRUE(Until([&] { return In(EnemyMoveState::Instance()); }, 3));
        EXPECT_FALSE(bot->IsScare);
        // The timer is full again after the exit, ready for the next catch.
        EXPECT_FLOAT_EQ(bot->ScareTime, 2);
        EXPECT_TRUE(bot->IsMoving);
        f.Frames(1);
        EXPECT_EQ(bot->m_Animator->CurrentState(), "Idle");
        // Returns the bot to idle with the clock stopped, so that EnterMove starts the next round
        // from the same place.
        gm->IsRunGame = false;
        bot->OnStopMove();
    }
}

enum class From { Idle, Move, Scare };
class HideBotHitTest : public HideBotTest, public ::testing::WithParamInterface<From> {};

TEST_P(HideBotHitTest, KillsFromAnyStateAndCountsOnce) {
    // From::Idle leaves the clock stopped, so the ten frames below pass without the bot starting
    // to move.
    if (GetParam() != From::Idle) {
        ASSERT_TRUE(EnterMove());
    }
    if (GetParam() == From::Scare) bot->OnCatchByPlayer();
    // Ten frames are 0.2 s, well short of the two-second fright, so the Scare case is still
    // frightened when the hit lands.
    f.Frames(10);
    const Vec3 at = B().Position();
    // Counted before the hit, so the checks below measure only what the hit adds.
    const int effects = ActiveEffects();
    // In the Idle case the clock starts only here. No frame runs before the hit, so the bot is
    // still idle when it lands.
    Run();
    bot->OnTakenDamage();
    EXPECT_TRUE(In(EnemyDeadState::Instance()));
    EXPECT_TRUE(bot->IsDie);
    EXPECT_FALSE(bot->IsScare);  // a fright in progress was left through its exit
    EXPECT_FALSE(bot->IsMoving);
    EXPECT_FALSE(bot->m_AI->enabled);
    EXPECT_EQ(gm->KilledCount, 1);
    EXPECT_TRUE(gm->m_EnemyInScene.empty());
    EXPECT_EQ(ActiveEffects(), effects + 1);
    bool splashAbove = false;
    // Looks for an effect exactly one unit above the spot where the bot was hit; the count alone
    // would not show where it appeared.
    f.rt->FindFirstMatching(
        [&](Component& c) {
            if (dynamic_cast<AutoDestroy*>(&c) != nullptr &&
                Vec3::Distance(c.Object().Position(), at + Vec3(0, 1, 0)) < 1e-4f)
                splashAbove = true;
            return false;
        },
        false);
    EXPECT_TRUE(splashAbove);

    // A second hit, a catch and the end-of-match stop leave the body as it lies.
    bot->OnTakenDamage();
    bot->OnCatchByPlayer();
    bot->OnStopMove();
    // Checked before more frames run, because the effects go back to their pool with time and the
    // count would drop by itself.
    EXPECT_EQ(ActiveEffects(), effects + 1);
    // Three seconds outlast a fright, so a catch that had wrongly taken hold would have ended and
    // moved the body by now.
    f.Frames(3 * kPerSecond);
    EXPECT_TRUE(In(EnemyDeadState::Instance()));
    EXPECT_EQ(gm->KilledCount, 1);
    EXPECT_EQ(B().Position(), at);
    EXPECT_FALSE(B().IsDestroyed());
    EXPECT_EQ(bot->m_Animator->CurrentState(), "Die");
}

INSTANTIATE_TEST_SUITE_P(FromEachState, HideBotHitTest,
                         ::testing::Values(From::Idle, From::Move, From::Scare));

TEST_F(HideBotTest, MatchEndStopsTheBotForGood) {
    ASSERT_TRUE(EnterMove());
    // Half a second is 25 frames, so the 50 run next go well past the end of the match.
    gm->m_GameTime = 0.5f;
    f.Frames(kPerSecond);
    ASSERT_FALSE(gm->IsGameRunning());
    EXPECT_TRUE(In(EnemyIdleState::Instance()));
    EXPECT_FALSE(bot->IsMoving);
    EXPECT_FALSE(bot->m_AI->enabled);
    const Vec3 at = B().Position();
    // Far longer than the 0.1 s of idling, so a bot that could still start walking would have done
    // so.
    f.Frames(3 * kPerSecond);
    EXPECT_TRUE(In(EnemyIdleState::Instance()));
    EXPECT_LT(Vec3::Distance(B().Position(), at), 1e-3f);
}

TEST_F(HideBotTest, RubbingAgainstAnotherHiderPicksANewGoalEachSecond) {
    struct Case {
        const char* tag;
        int frames;  // the first frame of a contact begins it; the stays follow
        int picks;
    };
    // The bot stays idle (no clock), so only the contact changes its goal.
    for (Case c : {Case{"Enemy", 125, 2}, Case{"Enemy", 45, 0}, Case{"Player", 125, 0}}) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.frames));
        mate->tag = c.tag;
        mate->SetPosition(B().Position() + Vec3(0.3f, 0, 0));
        int picks = 0;
        Vec3 goal = bot->TargetingPos;
        for (int i = 0; i < c.frames; ++i) {
            f.Frames(1);
            // Goals are compared frame by frame because a look at the end could not tell one pick
            // from two.
            if (bot->TargetingPos != goal) {
                ++picks;
                goal = bot->TargetingPos;
                EXPECT_FLOAT_EQ(goal.y, 0);
            }
        }
        EXPECT_EQ(picks, c.picks);
        EXPECT_TRUE(In(EnemyIdleState::Instance()));
        // Moving the mate away ends the contact, which must bring the stay time back to zero
        // before the next case.
        mate->SetPosition(Vec3(60, 0, 60));
        f.Frames(2);
        EXPECT_EQ(bot->StayEnemyTime, 0);
    }
    // Two broken contacts of 0.9 s each never add up to a pick.
    mate->tag = "Enemy";
    const Vec3 goal = bot->TargetingPos;
    // Each round stays 44 * 0.02 = 0.88 s, so the two would add up to 1.76 s and give a pick if
    // the stay time were not reset between them.
    for (int round = 0; round < 2; ++round) {
        mate->SetPosition(B().Position() + Vec3(0.3f, 0, 0));
        f.Frames(45);
        mate->SetPosition(Vec3(60, 0, 60));
        f.Frames(2);
    }
    EXPECT_EQ(bot->TargetingPos, goal);
}

}  // namespace
}  // namespace vorla
