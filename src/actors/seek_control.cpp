#include "actors/seek_control.h"
#include "actors/actor_support.h"
#include "actors/pickups.h"

#include "core/engine.h"
#include "core/scene_object.h"
#include "flow/game_manager.h"

namespace vorla {

void SeekControl::InitEntity() {
    BaseEntity::InitEntity();
    CharacterMover = Ref<vorla::CharacterMover>(Object().GetComponent<vorla::CharacterMover>());
    SpeedRate = 1;
    Vec3 position = Object().Position();
    Object().SetPosition(Vec3(position.x, OffsetY, position.z));
    SetRadarActive(false);
    BoosterController = Ref<BoosterControl>(Object().GetComponent<BoosterControl>());
}

void SeekControl::Tick() {
    BaseEntity::Tick();
    // Without booster timers there is nothing to keep a boost alive.
    if (SpeedRate > 1 && SpeedBoostOver(BoosterController.get())) SpeedRate = 1;
}

void SeekControl::OnIdleStart() {
    IsMoving = false;
    AIDisableToMove();
}

void SeekControl::OnIdleExecute() {
    // A teleport holds the seeker in Idle for its half second, whatever the stick says.
    if (MatchRuns() && !IsTeleport) m_StateMachine->ChangeState(EnemyMoveState::Instance());
}

void SeekControl::OnMoveStart() {
    IsMoving = false;
    AIDisableToMove();
    SetRadarActive(true);
}

void SeekControl::OnMoveExecute() {
    if (!MatchRuns()) return;
    Steer();
    CatchPass();
    if (IsAttacking && IsTakingDamage) HitLiving();
}

void SeekControl::Steer() {
    const Vec3 direction = StickDirection();
    TargetingPos = direction;
    if (StickRests(direction)) {
        // No inertia: the seeker stops where the stick is let go and keeps its heading.
        IsMoving = false;
        return;
    }
    WalkAlong(*this, CharacterMover.get(), direction, SpeedRate);
}

void SeekControl::HitLiving() {
    HitPass([](const BaseEntity* e) { return e != nullptr && !e->IsDie; });
}

void SeekControl::Attack() {
    // Cleared so that the hit never lands in the frame of the catch.
    IsTakingDamage = false;
    Seeker::Attack();
}

void SeekControl::TakeDamage() {
    IsTakingDamage = true;
    HitLiving();
}

void SeekControl::AttackFinish() {
    IsAttacking = false;
    IsTakingDamage = false;
}

void SeekControl::OnWin() {
    Trigger(*this, "IsWin");
    Object().SetRotation(FacingCamera());
}

void SeekControl::OnLose() {
    Object().SetRotation(FacingCamera());
    Trigger(*this, "IsLose");
}

void SeekControl::OnTouchBegin(Collider& other) {
    // Ghost and box boosters are the hider's: they stay where they are.
    CollectSharedPickup(other.Object(), Object(), BoosterController.get(), SpeedRate);
}

}  // namespace vorla
