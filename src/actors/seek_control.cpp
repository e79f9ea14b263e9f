#include "actors/seek_control.h"
#include "actors/pickups.h"

#include <string>

#include "core/engine.h"
#include "core/input.h"
#include "core/pool.h"
#include "core/scene_object.h"
#include "flow/game_manager.h"
#include "progress/game_data.h"

namespace vorla {

namespace {

bool MatchRuns() {
    return GameManager::instance != nullptr && GameManager::instance->IsGameRunning();
}

// A collider on the hiders' layer with no actor behind it is a content slip; the seeker
// leaves it alone rather than fall over it.
BaseEntity* EntityOf(Collider* c) {
    return c != nullptr ? c->Object().GetComponent<BaseEntity>() : nullptr;
}

// Win and lose poses both face the camera.
Quat FacingCamera() {
    return Quat::EulerRad(Vec3(0, 3.1415927f, 0));
}

}  // namespace

// The sound manager is not part of the game yet: its calls (attack, coin, booster) are
// skipped where they belong, as any missing reference is.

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
    BoosterControl* booster = BoosterController.get();
    if (SpeedRate > 1 &&
        (booster == nullptr || (booster->IsOffBoosterSpeedX2() && booster->IsOffBoosterSpeed()))) {
        SpeedRate = 1;
    }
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
    Input& input = Engine::Get().GetInput();
    Vec3 direction(input.Horizontal("Movement"), 0, input.Vertical("Movement"));
    float length = direction.Magnitude();
    direction = length > 0.00001f ? direction / length : Vec3();
    TargetingPos = direction;
    if (direction.SqrMagnitude() < 9.9999994e-11f) {
        // No inertia: the seeker stops where the stick is let go and keeps its heading.
        IsMoving = false;
        return;
    }
    IsMoving = true;
    targetRotation = Quat::LookRotation(direction, Vec3::Up());
    const float dt = Engine::Get().DeltaTime();
    if (vorla::CharacterMover* mover = CharacterMover.get()) {
        mover->Move(direction * (m_MoveSpeed * SpeedRate * dt));
    }
    Object().SetRotation(
        Quat::RotateTowards(Object().Rotation(), targetRotation, RotationSpeed * dt));
}

void SeekControl::CatchPass() {
    vorla::RadarView* radar = RadarView.get();
    if (radar == nullptr) return;
    bool caught = false;
    for (Collider* c : radar->GetSeenVictim()) {
        BaseEntity* entity = EntityOf(c);
        if (entity == nullptr || entity->IsDie || entity->IsHideOnRadar) continue;
        entity->OnCatchByPlayer();
        caught = true;
    }
    if (caught) {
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
        if (entity != nullptr && !entity->IsDie) entity->OnTakenDamage();
    }
}

void SeekControl::Attack() {
    // Cleared so that the hit never lands in the frame of the catch.
    IsTakingDamage = false;
    if (Animator* animator = m_Animator.get()) animator->SetTrigger("IsAttack");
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
    if (Animator* animator = m_Animator.get()) animator->SetTrigger("IsWin");
    Object().SetRotation(FacingCamera());
}

void SeekControl::OnLose() {
    Object().SetRotation(FacingCamera());
    if (Animator* animator = m_Animator.get()) animator->SetTrigger("IsLose");
}

void SeekControl::OnTouchBegin(Collider& other) {
    // Ghost and box boosters are the hider's: they stay where they are.
    CollectSharedPickup(other.Object(), BoosterController.get(), SpeedRate);
}

void SeekControl::SetRadarActive(bool active) {
    if (vorla::RadarView* radar = RadarView.get()) radar->Object().SetActive(active);
}

}  // namespace vorla
