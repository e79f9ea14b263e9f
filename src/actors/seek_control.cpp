#include "actors/seek_control.h"
#include "actors/actor_support.h"
#include "actors/pickups.h"
#include "actors/sight_trace.h"

#include "audio/sound_manager.h"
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
    if (!IsAttacking) CatchPass();
    if (IsAttacking && IsTakingDamage) HitPass();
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

void SeekControl::CatchPass() {
    if (CatchSeen(RadarView.get())) {
        IsAttacking = true;
        Attack();
    }
}

void SeekControl::HitPass() {
    vorla::RadarView* radar = RadarView.get();
    if (radar == nullptr) return;
    // Ghosts are not spared here: a hider in the cone at the hit moment dies either way.
    for (Collider* c : radar->GetSeenVictim()) {
        BaseEntity* entity = EntityOf(c);
        if (entity == nullptr || entity->IsDie) continue;
        TraceSight(SightKind::Kill, *radar, *c);
        entity->OnTakenDamage();
    }
}

void SeekControl::Attack() {
    // Cleared so that the hit never lands in the frame of the catch.
    IsTakingDamage = false;
    if (SoundManager::instance != nullptr) SoundManager::instance->PlaySoundAttack();
    Trigger(*this, "IsAttack");
}

void SeekControl::TakeDamage() {
    IsTakingDamage = true;
    HitPass();
}

void SeekControl::AttackFinish() {
    IsAttacking = false;
    IsTakingDamage = false;
}

void SeekControl::OnAnimationEvent(std::string_view event) {
    if (event == "TakeDamage") {
        TakeDamage();
    } else if (event == "AttackFinish") {
        AttackFinish();
    }
}

void SeekControl::OnStopMove() {
    SetRadarActive(false);
    BaseEntity::OnStopMove();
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

void SeekControl::SetRadarActive(bool active) {
    if (vorla::RadarView* radar = RadarView.get()) radar->Object().SetActive(active);
}

}  // namespace vorla
