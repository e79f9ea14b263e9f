#include "actors/hide_control.h"
#include "actors/actor_support.h"
#include "actors/ghost_skin.h"
#include "actors/pickups.h"

#include "core/engine.h"
#include "core/particles.h"
#include "core/scene_object.h"
#include "entity/match_trace.h"
#include "flow/game_manager.h"
#include "flow/match_outlets.h"

namespace vorla {

namespace {

bool HasTimePlay() {
    return GameManager::instance != nullptr && GameManager::instance->IsHasTimePlay();
}

// The HUD's stick is on screen from the match's start (the countdown included) until the win
// or lose popup, and again after a revive; the match's own flags mark exactly that stretch,
// so they tell the stick's visibility. Without a match there is no stick.
bool JoystickShown() {
    const GameManager* gm = GameManager::instance;
    return gm != nullptr && (gm->m_IsUpdateReadyTime || gm->IsRunGame);
}

}  // namespace

void HideControl::InitEntity() {
    BaseEntity::InitEntity();
    CharacterMover = Ref<vorla::CharacterMover>(Object().GetComponent<vorla::CharacterMover>());
    StopFogTrail();
    Vec3 position = Object().Position();
    Object().SetPosition(Vec3(position.x, 0, position.z));
    IsScare = false;
    SpeedRate = 1;
    IsHideOnRadar = false;
    BoosterController = Ref<BoosterControl>(Object().GetComponent<BoosterControl>());
}

void HideControl::Tick() {
    BaseEntity::Tick();
    // Without booster timers there is nothing to keep a boost or the ghost alive.
    BoosterControl* booster = BoosterController.get();
    if (SpeedRate > 1 && SpeedBoostOver(booster)) SpeedRate = 1;
    if (IsHideOnRadar && (booster == nullptr || booster->IsOffBoosterGhoost())) {
        IsHideOnRadar = false;
        if (GhostSkin* ghost = Object().GetComponent<GhostSkin>()) ghost->DisActive();
    }
}

void HideControl::OnIdleStart() {
    StopFogTrail();
    IsMoving = false;
    AIDisableToMove();
}

void HideControl::OnIdleExecute() {
    // A teleport holds the hider in Idle for its half second, whatever the stick says.
    if (HasTimePlay() && !IsTeleport) m_StateMachine->ChangeState(EnemyMoveState::Instance());
}

void HideControl::OnMoveStart() {
    IsMoving = false;
    AIDisableToMove();
}

void HideControl::OnMoveExecute() {
    // Whether the match runs is not asked: the hider walks during the ready countdown.
    if (IsTeleport || !JoystickShown() || !HasTimePlay()) return;
    Steer();
}

void HideControl::Steer() {
    const Vec3 direction = StickDirection();
    TargetingPos = direction;
    if (StickRests(direction)) {
        StopFogTrail();
        IsMoving = false;
        return;
    }
    if (!fog_trail_playing_) PlayFogTrail();
    MatchOutlets::Current().ChangeOffsetRun();
    WalkAlong(*this, CharacterMover.get(), direction, SpeedRate);
}

void HideControl::OnCatchByPlayer() {
    StopFogTrail();
    Hider::OnCatchByPlayer();
}

void HideControl::OnDeadStart() {
    TraceDeath(Object());
    StopFogTrail();
    Hider::OnDeadStart();
    if (GameManager::instance != nullptr) GameManager::instance->OnHideModeDead();
}

void HideControl::OnRevive() {
    TraceRevive(Object());
    IsDie = false;
    Trigger(*this, "IsRevive");
    // Booster timers are left alone: they kept running down while the hider lay dead.
    m_StateMachine->ChangeState(EnemyIdleState::Instance());
}

void HideControl::OnWin() {
    Trigger(*this, "IsWin");
    if (BoosterControl* booster = BoosterController.get()) booster->ForceCancleAllBooster();
    // The win pose faces the camera; the next Tick drops the boost and the ghost.
    Object().SetRotation(FacingCamera());
}

void HideControl::OnTouchBegin(Collider& other) {
    SceneObject& pickup = other.Object();
    if (CollectSharedPickup(pickup, Object(), BoosterController.get(), SpeedRate)) return;
    if (pickup.tag == "Booster_Ghost") {
        ShowCollectEffect(pickup, Object());
        if (BoosterControl* booster = BoosterController.get()) booster->CollectGhost();
        if (GhostSkin* ghost = Object().GetComponent<GhostSkin>()) ghost->Active();
        IsHideOnRadar = true;
        Engine::Get().Destroy(&pickup);
    } else if (pickup.tag == "Booster_Box") {
        TakePickup(pickup, Object());  // collected for nothing, as the box booster is
    }
}

void HideControl::SetFogTrail(bool on) {
    fog_trail_playing_ = on;
    if (ParticleEffect* trail = Object().GetComponentInChildren<ParticleEffect>())
        trail->emitting = on;
}

}  // namespace vorla
