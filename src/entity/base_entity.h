#pragma once
// The base of every actor that hides or seeks. It owns the actor's state machine and the
// hooks the shared states call, binds the actor's navigation agent and animation, and offers
// the movement, turning and random-destination helpers the actor kinds build on.
#include <memory>

#include "core/animation.h"
#include "core/component.h"
#include "core/fields.h"
#include "core/math.h"
#include "core/navigation.h"
#include "core/ref.h"
#include "entity/entity_states.h"
#include "entity/state_machine.h"

namespace vorla {

class BaseEntity : public Component {
public:
    // Every actor template may set these; actor kinds inherit the binding.
    template <class C>
    static void Describe(Fields<C>& f) {
        f.Add("m_MoveSpeed", &BaseEntity::m_MoveSpeed);
        f.Add("RotationSpeed", &BaseEntity::RotationSpeed);
    }

    Vec3 TargetingPos;
    std::unique_ptr<StateMachine<BaseEntity>> m_StateMachine;
    Ref<NavMeshAgent> m_AI;
    Ref<Animator> m_Animator;
    // Deliberately all zero rather than identity: no facing is chosen until an actor sets one.
    Quat targetRotation{0, 0, 0, 0};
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

    // Puts a new actor at a fresh, idle start.
    virtual void InitEntity();
    virtual void InitStateMachine();
    virtual void InitNavMesh();
    virtual void AIEnableToMove();
    virtual void AIDisableToMove();
    virtual void AIMoveToTarget(Vec3 target, float changeSpeed);
    virtual void TransformMoveToTarget(Vec3 target, float changeSpeed);
    virtual void AIRotateToTarget(Vec3 target, bool isImmediate, float rotateSpeed);
    virtual void OnCatchByPlayer() {}
    virtual void OnTakenDamage() {}
    virtual void OnStopMove();
    virtual void OnWin() {}
    virtual void OnLose() {}
    // The match brings a caught actor back when the player paid for it; only the player's
    // hider can be revived, every other actor stays as it is.
    virtual void OnRevive() {}
    virtual void OnTeleport(Vec3 teleportTarget);

    float GetDistanceToTarget(Vec3 target) const;
    float GetTurningTimeByTarget(Vec3 target) const;
    Vec3 AIRandomNavmeshLocation(float radius, float minDis);
    Vec3 AIRandomNavmeshLocation2(float radius, float minDis);
    Vec2 GetPointOnRing(float aMinRadius, float aMaxRadius);
    Vec3 GetHitMapBorder(Vec3 startPoint, Vec3 endPoint);
    bool IsHitWall(Vec3 startPoint, Vec3 endPoint);
    Vec3 GetHitPointWall(Vec3 startPoint, Vec3 endPoint);
    void OnStopTeleport();
};

// Uniform draws from the run's generator, by rejection, so they replay exactly.
Vec3 RandomInsideUnitSphere();
Vec2 RandomInsideUnitCircle();

}  // namespace vorla
