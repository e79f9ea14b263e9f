#pragma once
// The states every actor shares. Each forwards to the hook of the same name on the actor it
// is given, so an actor type changes what a state does by overriding hooks, not states.
// One object per state for the whole process, made on first use; game thread only.
#include "entity/state.h"

namespace vorla {

class BaseEntity;

// Runs alongside every actor's current state.
class EnemyGlobalState : public State<BaseEntity> {
public:
    static EnemyGlobalState* Instance();
    void Enter(BaseEntity* go) override;
    void Execute(BaseEntity* go) override;
    void Exit(BaseEntity* go) override;

private:
    EnemyGlobalState() = default;
    static EnemyGlobalState* m_Instance;
};

class EnemyIdleState : public State<BaseEntity> {
public:
    static EnemyIdleState* Instance();
    void Enter(BaseEntity* go) override;
    void Execute(BaseEntity* go) override;
    void Exit(BaseEntity* go) override;

private:
    EnemyIdleState() = default;
    static EnemyIdleState* m_Instance;
};

class EnemyMoveState : public State<BaseEntity> {
public:
    static EnemyMoveState* Instance();
    void Enter(BaseEntity* go) override;
    void Execute(BaseEntity* go) override;
    void Exit(BaseEntity* go) override;

private:
    EnemyMoveState() = default;
    static EnemyMoveState* m_Instance;
};

class EnemyScareState : public State<BaseEntity> {
public:
    static EnemyScareState* Instance();
    void Enter(BaseEntity* go) override;
    void Execute(BaseEntity* go) override;
    void Exit(BaseEntity* go) override;

private:
    EnemyScareState() = default;
    static EnemyScareState* m_Instance;
};

class EnemyChaseState : public State<BaseEntity> {
public:
    static EnemyChaseState* Instance();
    void Enter(BaseEntity* go) override;
    void Execute(BaseEntity* go) override;
    void Exit(BaseEntity* go) override;

private:
    EnemyChaseState() = default;
    static EnemyChaseState* m_Instance;
};

class EnemyDeadState : public State<BaseEntity> {
public:
    static EnemyDeadState* Instance();
    void Enter(BaseEntity* go) override;
    void Execute(BaseEntity* go) override;
    void Exit(BaseEntity* go) override;

private:
    EnemyDeadState() = default;
    static EnemyDeadState* m_Instance;
};

}  // namespace vorla
