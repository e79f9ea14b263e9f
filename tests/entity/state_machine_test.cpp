/*
 * Tests the generic state machine alone, then the same machine as actors use it with their shared
 * states. In both parts the code under test writes to a log in the order it runs, and comparing
 * the whole log catches missing, extra and misplaced calls alike. ChangeState runs the old state's
 * Exit and the new state's Enter, while the Set methods only place a state, which lets a test
 * choose its starting point without adding to the log. Tests on actors often clear the log after
 * their setup so that only the step being checked is compared.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/scene_object.h"

#include "core/fields.h"
#include "entity/base_entity.h"
#include "entity/entity_states.h"
#include "entity/state_machine.h"

namespace vorla {
namespace {

using Log = std::vector<std::string>;

// The machine on its own, with an owner that is just a log.
struct Owner {
    Log log;
};

// Logs its name with each call, so the states of one test share a single ordered record. The entry
// is written before the callback runs, so whatever a callback triggers appears after the call that
// caused it.
class RecordingState : public State<Owner> {
public:
    explicit RecordingState(std::string name) : name_(std::move(name)) {}

    void Enter(Owner* go) override {
        go->log.push_back(name_ + ".Enter");
        if (onEnter) onEnter();
    }
    void Execute(Owner* go) override {
        go->log.push_back(name_ + ".Execute");
        if (onExecute) onExecute();
    }
    void Exit(Owner* go) override { go->log.push_back(name_ + ".Exit"); }

    std::function<void()> onEnter;
    std::function<void()> onExecute;

private:
    std::string name_;
};

// The machine starts with no states at all; each test places the ones it needs. It is built with
// the owner's address, so the owner is declared first.
class StateMachineTest : public ::testing::Test {
protected:
    Owner owner;
    StateMachine<Owner> sm{&owner};
    RecordingState a{"A"};
    RecordingState b{"B"};
    RecordingState c{"C"};
};

TEST_F(StateMachineTest, EmptyMachineAndNullStatesAreSkipped) {
    sm.Update();
    sm.ChangeState(&a);  // nothing to leave yet
    EXPECT_EQ(owner.log, (Log{"A.Enter"}));
    EXPECT_EQ(sm.PreviousState(), nullptr);

    // Changing to null still leaves A and remembers it as the previous state, but enters nothing,
    // so the following update has nothing to run.
    sm.ChangeState(nullptr);
    sm.Update();
    EXPECT_EQ(owner.log, (Log{"A.Enter", "A.Exit"}));
    EXPECT_EQ(sm.CurrentState(), nullptr);
    EXPECT_EQ(sm.PreviousState(), &a);
    EXPECT_EQ(sm.NextState(), nullptr);
}

TEST_F(StateMachineTest, ChangeToCurrentStateLeavesAndReentersIt) {
    sm.SetCurrentState(&a);
    // B is placed as the previous state so that the test can see it replaced by A, the state that
    // was just left.
    sm.SetPreviousState(&b);
    sm.ChangeState(&a);
    EXPECT_EQ(owner.log, (Log{"A.Exit", "A.Enter"}));
    EXPECT_EQ(sm.CurrentState(), &a);
    EXPECT_EQ(sm.PreviousState(), &a);
}

TEST_F(StateMachineTest, RevertingTwiceTogglesBetweenTheLastTwoStates) {
    sm.SetCurrentState(&a);
    sm.ChangeState(&b);
    // Reverting is a full change: it runs Exit and Enter and records the state it left. That is
    // why a second revert goes back to B and not further into the past.
    sm.RevertToPreviousState();
    EXPECT_EQ(sm.CurrentState(), &a);
    EXPECT_EQ(sm.PreviousState(), &b);
    sm.RevertToPreviousState();
    EXPECT_EQ(sm.CurrentState(), &b);
    EXPECT_EQ(sm.PreviousState(), &a);
    EXPECT_EQ(owner.log, (Log{"A.Exit", "B.Enter", "B.Exit", "A.Enter", "A.Exit", "B.Enter"}));
}

TEST_F(StateMachineTest, UpdateRunsGlobalThenCurrentThenControl) {
    // The states are set in a different order from the one they run in, so the log shows the
    // machine's own order and not that of the calls here.
    sm.SetControlState(&c);
    sm.SetCurrentState(&b);
    sm.SetGlobalState(&a);
    EXPECT_TRUE(owner.log.empty());  // setting a state is not entering it
    sm.Update();
    EXPECT_EQ(owner.log, (Log{"A.Execute", "B.Execute", "C.Execute"}));
}

TEST_F(StateMachineTest, ChangeInsideExecuteTakesEffectAtOnceAndRunsNextUpdate) {
    sm.SetCurrentState(&a);
    sm.SetControlState(&c);
    a.onExecute = [this] { sm.ChangeState(&b); };

    // The change happens in the middle of the update: A is left and B entered at once, and the
    // control state still runs afterwards. B itself does not execute until the next update.
    sm.Update();
    EXPECT_EQ(owner.log, (Log{"A.Execute", "A.Exit", "B.Enter", "C.Execute"}));
    EXPECT_TRUE(sm.isInState(b));

    owner.log.clear();
    sm.Update();
    EXPECT_EQ(owner.log, (Log{"B.Execute", "C.Execute"}));
}

TEST_F(StateMachineTest, ChangeFromInsideEnterNestsAndTheInnerChangeWins) {
    sm.SetCurrentState(&a);
    b.onEnter = [this] { sm.ChangeState(&c); };
    // The outer change makes B current before it calls Enter; otherwise the inner change could not
    // log B.Exit. Once the inner change has entered C, the outer one returns without touching the
    // current state again, so C stays.
    sm.ChangeState(&b);
    EXPECT_EQ(owner.log, (Log{"A.Exit", "B.Enter", "B.Exit", "C.Enter"}));
    EXPECT_EQ(sm.CurrentState(), &c);
    EXPECT_EQ(sm.PreviousState(), &b);
}

TEST_F(StateMachineTest, IsInStateComparesIdentityNotLikeness) {
    // Same class and same name but a different object, so it would match only if states were
    // compared by content. Both the reference and the pointer form are checked.
    RecordingState lookalike{"A"};
    sm.SetCurrentState(&a);
    EXPECT_TRUE(sm.isInState(a));
    EXPECT_TRUE(sm.isInState(&a));
    EXPECT_FALSE(sm.isInState(lookalike));
    EXPECT_FALSE(sm.isInState(&lookalike));
}

// Actors, through the shared states. Every hook records itself and keeps its base behaviour.
#define RECORD_HOOK(hook)     \
    void hook() override {    \
        log.push_back(#hook); \
        BaseEntity::hook();   \
    }

// Records the hooks that the shared states call, along with the two calls that switch agent
// movement. The name is logged before the base version runs, so a hook called from inside another
// one appears after it.
class RecordingEntity : public BaseEntity {
public:
    Log log;

    RECORD_HOOK(OnIdleStart)
    RECORD_HOOK(OnIdleExecute)
    RECORD_HOOK(OnIdleExit)
    RECORD_HOOK(OnMoveStart)
    RECORD_HOOK(OnMoveExecute)
    RECORD_HOOK(OnMoveExit)
    RECORD_HOOK(OnScareStart)
    RECORD_HOOK(OnScareExecute)
    RECORD_HOOK(OnScareExit)
    RECORD_HOOK(OnChaseStart)
    RECORD_HOOK(OnChaseExecute)
    RECORD_HOOK(OnChaseExit)
    RECORD_HOOK(OnDeadStart)
    RECORD_HOOK(OnDeadExecute)
    RECORD_HOOK(OnDeadExit)
    RECORD_HOOK(AIDisableToMove)
    RECORD_HOOK(AIEnableToMove)
};
#undef RECORD_HOOK

class EntityTest : public ::testing::Test {
protected:
    // Gives the machine that belongs to the first actor; the second one's is reached through
    // other.
    StateMachine<BaseEntity>& Machine() { return actor.GetStateMachine(); }

    // Attaching runs OnCreate, as the host does for a new actor.
    SceneObject actorObject{"actor"};
    SceneObject otherObject{"other"};
    // Members are initialised in the order they are declared, so the scene objects must stand
    // above these references. The components belong to their objects, and the references stay
    // valid for as long as those live.
    RecordingEntity& actor = *actorObject.AddComponent<RecordingEntity>();
    RecordingEntity& other = *otherObject.AddComponent<RecordingEntity>();
};

TEST_F(EntityTest, NewActorStartsIdleWithoutRunningIdleStart) {
    EXPECT_TRUE(actor.log.empty());
    // The first state is placed and not entered: the log is empty and there is no previous state,
    // although the actor is already idle.
    EXPECT_EQ(Machine().CurrentState(), EnemyIdleState::Instance());
    EXPECT_EQ(Machine().GlobalState(), EnemyGlobalState::Instance());
    EXPECT_EQ(Machine().PreviousState(), nullptr);
    EXPECT_EQ(Machine().ControlState(), nullptr);

    actor.Tick();  // the global state has nothing to add
    EXPECT_EQ(actor.log, (Log{"OnIdleExecute"}));
}

TEST_F(EntityTest, EachStateDrivesItsOwnHooks) {
    struct Case {
        const char* name;
        State<BaseEntity>* state;
        Log expected;  // enter, one update, leave
    };
    const Case cases[] = {
        {"Idle", EnemyIdleState::Instance(), {"OnIdleStart", "OnIdleExecute", "OnIdleExit"}},
        {"Move", EnemyMoveState::Instance(), {"OnMoveStart", "OnMoveExecute", "OnMoveExit"}},
        {"Scare", EnemyScareState::Instance(), {"OnScareStart", "OnScareExecute", "OnScareExit"}},
        {"Chase", EnemyChaseState::Instance(), {"OnChaseStart", "OnChaseExecute", "OnChaseExit"}},
        {"Dead",
         EnemyDeadState::Instance(),
         {"OnDeadStart", "AIDisableToMove", "OnDeadExecute", "OnDeadExit"}},
        {"Global", EnemyGlobalState::Instance(), {}},
    };
    for (const Case& c : cases) {
        // Start from the global state, which records nothing, so only c.state shows up.
        Machine().SetCurrentState(EnemyGlobalState::Instance());
        actor.log.clear();
        // One change in, one tick and one change out make up the three steps each expected log
        // lists. The dead state has an extra entry because dying also switches off agent movement.
        Machine().ChangeState(c.state);
        actor.Tick();
        Machine().ChangeState(EnemyGlobalState::Instance());
        EXPECT_EQ(actor.log, c.expected) << c.name;
    }
}

TEST_F(EntityTest, GlobalStateAloneDoesNothing) {
    // A second machine on the same actor, with no current or control state, so any log entry could
    // come only from the global state.
    StateMachine<BaseEntity> bare(&actor);
    bare.SetGlobalState(EnemyGlobalState::Instance());
    bare.Update();
    EXPECT_TRUE(actor.log.empty());
}

TEST_F(EntityTest, ActorsShareStateObjectsButNothingElse) {
    // Instance() gives both actors the same state object, while each machine keeps its own record
    // of which state is current. Data stored in a state would therefore be shared by all actors in
    // it.
    Machine().ChangeState(EnemyMoveState::Instance());
    EXPECT_EQ(other.GetStateMachine().CurrentState(), EnemyIdleState::Instance());
    EXPECT_TRUE(other.GetStateMachine().isInState(*EnemyIdleState::Instance()));
    EXPECT_FALSE(other.GetStateMachine().isInState(*EnemyMoveState::Instance()));

    actor.log.clear();
    actor.Tick();
    other.Tick();
    EXPECT_EQ(actor.log, (Log{"OnMoveExecute"}));
    EXPECT_EQ(other.log, (Log{"OnIdleExecute"}));

    other.GetStateMachine().ChangeState(EnemyMoveState::Instance());
    EXPECT_TRUE(Machine().isInState(*EnemyMoveState::Instance()));
    EXPECT_TRUE(other.GetStateMachine().isInState(*EnemyMoveState::Instance()));
    // The second actor entering the same state must leave no entry in the first one's log.
    EXPECT_EQ(actor.log, (Log{"OnMoveExecute"}));
}

TEST_F(EntityTest, DyingSetsDeadAndStopsMoving) {
    actor.IsMoving = true;
    Machine().ChangeState(EnemyDeadState::Instance());
    EXPECT_TRUE(actor.IsDie);
    EXPECT_TRUE(actor.IsDied());
    EXPECT_FALSE(actor.IsMoving);
    // The log was not cleared, so it also shows that the actor left idle properly before it died.
    EXPECT_EQ(actor.log, (Log{"OnIdleExit", "OnDeadStart", "AIDisableToMove"}));
}

TEST_F(EntityTest, StopMoveReturnsToIdleUnlessDead) {
    Machine().ChangeState(EnemyMoveState::Instance());
    actor.OnStopMove();
    EXPECT_TRUE(Machine().isInState(*EnemyIdleState::Instance()));
    // The previous state is Move, which shows that stopping is an ordinary change that can be
    // reverted.
    EXPECT_EQ(Machine().PreviousState(), EnemyMoveState::Instance());

    Machine().ChangeState(EnemyDeadState::Instance());
    actor.log.clear();
    actor.OnStopMove();
    EXPECT_TRUE(Machine().isInState(*EnemyDeadState::Instance()));
    // An empty log rules out a change from dead to dead as well, since that would run the exit and
    // start hooks again.
    EXPECT_TRUE(actor.log.empty());
}

TEST_F(EntityTest, InitEntityClearsFlagsAndEntersIdle) {
    // Entering the dead state sets IsDie; the other three flags are raised by hand so that each
    // one has something to clear.
    Machine().ChangeState(EnemyDeadState::Instance());
    actor.IsMoving = true;
    actor.IsHideOnRadar = true;
    actor.IsTeleport = true;
    actor.log.clear();

    actor.InitEntity();
    EXPECT_FALSE(actor.IsMoving);
    EXPECT_FALSE(actor.IsDie);
    EXPECT_FALSE(actor.IsHideOnRadar);
    EXPECT_FALSE(actor.IsTeleport);
    // The reset leaves the old state and enters idle, unlike a new actor, which starts idle
    // without the start hook. AIEnableToMove is recorded too, so its absence shows that the reset
    // does not call it.
    EXPECT_EQ(actor.log, (Log{"OnDeadExit", "OnIdleStart"}));
    EXPECT_EQ(Machine().CurrentState(), EnemyIdleState::Instance());
    EXPECT_EQ(Machine().PreviousState(), EnemyDeadState::Instance());
}

// Content files set these by name, so the names and the members behind them must match.
TEST(BaseEntityFields, ContentBindsSpeedsByTheirNames) {
    Fields<BaseEntity> f;
    BaseEntity::Describe(f);
    // The count and the order are both fixed here, so a field that is added or moved in Describe
    // needs a matching change below.
    ASSERT_EQ(f.List().size(), 2u);
    EXPECT_EQ(f.List()[0].name, "m_MoveSpeed");
    EXPECT_EQ(f.List()[1].name, "RotationSpeed");

    BaseEntity actor;
    // Each value is written through the field's own assign function and read back from the member,
    // so two swapped bindings would fail even with the right names. The content value is a double,
    // and the member it lands in is a float.
    f.List()[0].assign(actor, {FieldScalar{1.5}});
    f.List()[1].assign(actor, {FieldScalar{90.0}});
    EXPECT_FLOAT_EQ(actor.m_MoveSpeed, 1.5f);
    EXPECT_FLOAT_EQ(actor.RotationSpeed, 90.0f);
    EXPECT_EQ(f.List()[0].kind, FieldKind::Float);
}

}  // namespace
}  // namespace vorla
