#include "actors/actor_support.h"

#include "actors/radar_view.h"
#include "actors/sight_trace.h"
#include "core/animation.h"
#include "core/engine.h"
#include "core/input.h"
#include "core/pool.h"
#include "core/scene_object.h"
#include "entity/entity_states.h"
#include "flow/game_manager.h"

namespace vorla {

namespace {

// A stick deflected less than this is at rest: the thumb's tremble walks no one. The square
// is the float nearest the square of the length, as the engine compares it.
constexpr float kStickRestLength = 0.00001f;
constexpr float kStickRestSqrLength = 9.9999994e-11f;

bool InFright(BaseEntity& e) {
    return e.m_StateMachine != nullptr &&
           e.m_StateMachine->CurrentState() == EnemyScareState::Instance();
}

}  // namespace

bool MatchRuns() {
    return GameManager::instance != nullptr && GameManager::instance->IsGameRunning();
}

BaseEntity* EntityOf(Collider* c) {
    return c != nullptr ? c->Object().GetComponent<BaseEntity>() : nullptr;
}

bool Catchable(const BaseEntity* e) {
    return e != nullptr && !e->IsDie && !e->IsHideOnRadar;
}

bool CatchSeen(RadarView* radar, std::vector<Collider*>& seen) {
    if (radar == nullptr) return false;
    radar->GetSeenVictim(seen);
    bool caught = false;
    for (Collider* c : seen) {
        BaseEntity* e = EntityOf(c);
        if (!Catchable(e)) continue;
        // A hider in its fright is caught again every frame it stays in sight; the first
        // catch is the one that frightens it.
        const bool wasScared = InFright(*e);
        e->OnCatchByPlayer();
        TraceSight(SightKind::Catch, *radar, *c, !wasScared && InFright(*e));
        caught = true;
    }
    return caught;
}

void Trigger(BaseEntity& e, const char* name) {
    if (Animator* animator = e.m_Animator.get()) animator->SetTrigger(name);
}

void LeaveMatchDead(BaseEntity& e) {
    if (GameManager::instance != nullptr) GameManager::instance->UnRegisterEntity(&e);
    Engine::Get().Service<ObjectPools>().Spawn("Effect", "BloodExplosion",
                                               e.Object().Position() + Vec3(0, 1, 0), Quat());
}

Vec3 StickDirection() {
    Input& input = Engine::Get().GetInput();
    Vec3 direction(input.Horizontal("Movement"), 0, input.Vertical("Movement"));
    float length = direction.Magnitude();
    return length > kStickRestLength ? direction / length : Vec3();
}

bool StickRests(Vec3 direction) {
    return direction.SqrMagnitude() < kStickRestSqrLength;
}

void WalkAlong(BaseEntity& e, CharacterMover* mover, Vec3 direction, float speedRate) {
    e.IsMoving = true;
    e.targetRotation = Quat::LookRotation(direction, Vec3::Up());
    const float dt = Engine::Get().DeltaTime();
    if (mover != nullptr) mover->Move(direction * (e.m_MoveSpeed * speedRate * dt));
    SceneObject& o = e.Object();
    o.SetRotation(Quat::RotateTowards(o.Rotation(), e.targetRotation, e.RotationSpeed * dt));
}

Quat FacingCamera() {
    // The way characters are spawned: toward the camera.
    return GameManager::SpawnRotation();
}

bool SpeedBoostOver(const BoosterControl* booster) {
    return booster == nullptr || (booster->IsOffBoosterSpeedX2() && booster->IsOffBoosterSpeed());
}

}  // namespace vorla
