#include "entity/entity_states.h"

#include <new>

#include "entity/base_entity.h"

namespace vorla {

// The instances are never freed: actors may still point at them while the process winds
// down, and a state holds nothing that needs releasing.

EnemyGlobalState* EnemyGlobalState::m_Instance = nullptr;

EnemyGlobalState* EnemyGlobalState::Instance() {
    // Made in storage of its own: a state first entered mid-match allocates nothing.
    alignas(EnemyGlobalState) static unsigned char storage[sizeof(EnemyGlobalState)];
    if (m_Instance == nullptr) m_Instance = new (storage) EnemyGlobalState();
    return m_Instance;
}
void EnemyGlobalState::Enter(BaseEntity* /*go*/) {}
void EnemyGlobalState::Execute(BaseEntity* /*go*/) {}
void EnemyGlobalState::Exit(BaseEntity* /*go*/) {}

EnemyIdleState* EnemyIdleState::m_Instance = nullptr;

EnemyIdleState* EnemyIdleState::Instance() {
    // Made in storage of its own: a state first entered mid-match allocates nothing.
    alignas(EnemyIdleState) static unsigned char storage[sizeof(EnemyIdleState)];
    if (m_Instance == nullptr) m_Instance = new (storage) EnemyIdleState();
    return m_Instance;
}
void EnemyIdleState::Enter(BaseEntity* go) {
    go->OnIdleStart();
}
void EnemyIdleState::Execute(BaseEntity* go) {
    go->OnIdleExecute();
}
void EnemyIdleState::Exit(BaseEntity* go) {
    go->OnIdleExit();
}

EnemyMoveState* EnemyMoveState::m_Instance = nullptr;

EnemyMoveState* EnemyMoveState::Instance() {
    // Made in storage of its own: a state first entered mid-match allocates nothing.
    alignas(EnemyMoveState) static unsigned char storage[sizeof(EnemyMoveState)];
    if (m_Instance == nullptr) m_Instance = new (storage) EnemyMoveState();
    return m_Instance;
}
void EnemyMoveState::Enter(BaseEntity* go) {
    go->OnMoveStart();
}
void EnemyMoveState::Execute(BaseEntity* go) {
    go->OnMoveExecute();
}
void EnemyMoveState::Exit(BaseEntity* go) {
    go->OnMoveExit();
}

EnemyScareState* EnemyScareState::m_Instance = nullptr;

EnemyScareState* EnemyScareState::Instance() {
    // Made in storage of its own: a state first entered mid-match allocates nothing.
    alignas(EnemyScareState) static unsigned char storage[sizeof(EnemyScareState)];
    if (m_Instance == nullptr) m_Instance = new (storage) EnemyScareState();
    return m_Instance;
}
void EnemyScareState::Enter(BaseEntity* go) {
    go->OnScareStart();
}
void EnemyScareState::Execute(BaseEntity* go) {
    go->OnScareExecute();
}
void EnemyScareState::Exit(BaseEntity* go) {
    go->OnScareExit();
}

EnemyChaseState* EnemyChaseState::m_Instance = nullptr;

EnemyChaseState* EnemyChaseState::Instance() {
    // Made in storage of its own: a state first entered mid-match allocates nothing.
    alignas(EnemyChaseState) static unsigned char storage[sizeof(EnemyChaseState)];
    if (m_Instance == nullptr) m_Instance = new (storage) EnemyChaseState();
    return m_Instance;
}
void EnemyChaseState::Enter(BaseEntity* go) {
    go->OnChaseStart();
}
void EnemyChaseState::Execute(BaseEntity* go) {
    go->OnChaseExecute();
}
void EnemyChaseState::Exit(BaseEntity* go) {
    go->OnChaseExit();
}

EnemyDeadState* EnemyDeadState::m_Instance = nullptr;

EnemyDeadState* EnemyDeadState::Instance() {
    // Made in storage of its own: a state first entered mid-match allocates nothing.
    alignas(EnemyDeadState) static unsigned char storage[sizeof(EnemyDeadState)];
    if (m_Instance == nullptr) m_Instance = new (storage) EnemyDeadState();
    return m_Instance;
}
void EnemyDeadState::Enter(BaseEntity* go) {
    go->OnDeadStart();
}
void EnemyDeadState::Execute(BaseEntity* go) {
    go->OnDeadExecute();
}
void EnemyDeadState::Exit(BaseEntity* go) {
    go->OnDeadExit();
}

}  // namespace vorla
