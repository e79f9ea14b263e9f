#pragma once
// The base of every actor that hides or seeks. It owns the actor's state machine and the
// hooks the shared states call; an actor type gives itself behaviour by overriding hooks.
#include <memory>

#include "core/component.h"
#include "core/math.h"
#include "entity/entity_states.h"
#include "entity/state_machine.h"

namespace vorla {

template <class C>
class Fields;

class BaseEntity : public Component {
  public:
    static void Describe(Fields<BaseEntity>& f);

    Vec3 TargetingPos;
    // Deliberately all zero rather than identity: no facing is chosen until an actor sets one.
    Quat targetRotation{0, 0, 0, 0};
    std::unique_ptr<StateMachine<BaseEntity>> m_StateMachine;
    float m_MoveSpeed = 4;
    float RotationSpeed = 400;
    bool IsMoving = false;
    bool IsDie = false;
    bool IsHideOnRadar = false;
    bool IsTeleport = false;

    StateMachine<BaseEntity>& GetStateMachine() { return *m_StateMachine; }
    bool IsDied() const { return IsDie; }

    void OnCreate() override;
    void Tick() override;

    virtual void OnChaseStart() {}
    virtual void OnChaseExecute() {}
    virtual void OnChaseExit() {}
    virtual void OnScareStart() {}
    virtual void OnScareExecute() {}
    virtual void OnScareExit() {}
    virtual void OnMoveStart() {}
    virtual void OnMoveExecute() {}
    virtual void OnMoveExit() {}
    virtual void OnIdleStart() {}
    virtual void OnIdleExecute() {}
    virtual void OnIdleExit() {}
    virtual void OnDeadStart();
    virtual void OnDeadExecute() {}
    virtual void OnDeadExit() {}

    // Puts a reused actor back to a fresh, idle start.
    virtual void InitEntity();
    virtual void InitStateMachine();

    // No navigation yet; these become the switch for the actor's agent once it has one.
    virtual void AIDisableToMove() {}
    virtual void AIEnableToMove() {}

    virtual void OnCatchByPlayer() {}
    virtual void OnTakenDamage() {}
    virtual void OnWin() {}
    virtual void OnLose() {}
    virtual void OnStopMove();
};

}  // namespace vorla
