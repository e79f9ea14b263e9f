#include "entity/base_entity.h"

#include "core/fields.h"

namespace vorla {

void BaseEntity::Describe(Fields<BaseEntity>& f) {
    f.Add("m_MoveSpeed", &BaseEntity::m_MoveSpeed);
    f.Add("RotationSpeed", &BaseEntity::RotationSpeed);
}

void BaseEntity::OnCreate() {
    InitStateMachine();
}

void BaseEntity::Tick() {
    m_StateMachine->Update();
}

void BaseEntity::OnDeadStart() {
    IsDie = true;
    AIDisableToMove();
    IsMoving = false;
}

void BaseEntity::InitEntity() {
    IsMoving = false;
    IsDie = false;
    IsHideOnRadar = false;
    IsTeleport = false;
    m_StateMachine->ChangeState(EnemyIdleState::Instance());
}

void BaseEntity::InitStateMachine() {
    m_StateMachine = std::make_unique<StateMachine<BaseEntity>>(this);
    // Assigned rather than entered: a new actor starts idle without running the idle start.
    m_StateMachine->SetCurrentState(EnemyIdleState::Instance());
    m_StateMachine->SetGlobalState(EnemyGlobalState::Instance());
}

void BaseEntity::OnStopMove() {
    // A dead actor stays dead when whatever moved it lets go.
    if (!IsDie)
        m_StateMachine->ChangeState(EnemyIdleState::Instance());
}

}  // namespace vorla
