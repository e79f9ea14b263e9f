/*
 * Drives a hider's fright and death through m_StateMachine: a catch or a hit switches the state,
 * and the scare and dead handlers do the rest. ScareTime, set at the catch, counts down to the
 * return to Move.
 */
#include "actors/hider.h"

#include "actors/actor_support.h"
#include "audio/sound_manager.h"
#include "core/engine.h"

namespace vorla {

namespace {
constexpr float kScareSeconds = 2;
}  // namespace

void Hider::OnCatchByPlayer() {
    BaseEntity::OnCatchByPlayer();
    // The base call above runs for every catch, even one ignored here.
    if (IsScare || IsDie) return;
    IsScare = true;
    ScareTime = kScareSeconds;
    m_StateMachine->ChangeState(EnemyScareState::Instance());
}

void Hider::OnScareStart() {
    IsMoving = false;
    AIDisableToMove();
    Trigger(*this, "IsScare");
}

void Hider::OnScareExecute() {
    // The fright runs out even after the match has ended, and no input cuts it short.
    ScareTime -= Engine::Get().DeltaTime();
    if (ScareTime <= 0) {
        Trigger(*this, "IsScareExit");
        m_StateMachine->ChangeState(EnemyMoveState::Instance());
    }
}

void Hider::OnScareExit() {
    // Until this clears, OnCatchByPlayer starts no new fright.
    IsScare = false;
    ScareTime = kScareSeconds;
}

void Hider::OnTakenDamage() {
    if (IsDie) return;
    m_StateMachine->ChangeState(EnemyDeadState::Instance());
}

void Hider::OnDeadStart() {
    BaseEntity::OnDeadStart();
    if (SoundManager::instance != nullptr) SoundManager::instance->PlaySoundHit();
    Trigger(*this, "IsDie");
    LeaveMatchDead(*this);
}

}  // namespace vorla
