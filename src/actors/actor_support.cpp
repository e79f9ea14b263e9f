#include "actors/actor_support.h"

#include "actors/radar_view.h"
#include "actors/sight_trace.h"
#include "core/animation.h"
#include "core/engine.h"
#include "core/input.h"
#include "core/pool.h"
#include "core/scene_object.h"
#include "flow/game_manager.h"

namespace vorla {

bool MatchRuns() {
    return GameManager::instance != nullptr && GameManager::instance->IsGameRunning();
}

BaseEntity* EntityOf(Collider* c) {
    return c != nullptr ? c->Object().GetComponent<BaseEntity>() : nullptr;
}

bool Catchable(const BaseEntity* e) {
    return e != nullptr && !e->IsDie && !e->IsHideOnRadar;
}

bool CatchSeen(RadarView* radar) {
    if (radar == nullptr) return false;
    bool caught = false;
    for (Collider* c : radar->GetSeenVictim()) {
        BaseEntity* e = EntityOf(c);
        if (!Catchable(e)) continue;
        TraceSight(SightKind::Catch, *radar, *c);
        e->OnCatchByPlayer();
        caught = true;
    }
    return caught;
}

void Trigger(BaseEntity& e, const char* name) {
    if (Animator* animator = e.m_Animator.get()) animator->SetTrigger(name);
}

void LeaveMatchDead(BaseEntity& e) {
    if (GameManager::instance != nullptr) GameManager::instance->UnRegisterEntity(&e);
    if (auto* pools = Engine::Get().Service<ObjectPools>()) {
        pools->Spawn("Effect", "BloodExplosion", e.Object().Position() + Vec3(0, 1, 0), Quat());
    }
}

Vec3 StickDirection() {
    Input& input = Engine::Get().GetInput();
    Vec3 direction(input.Horizontal("Movement"), 0, input.Vertical("Movement"));
    float length = direction.Magnitude();
    return length > 0.00001f ? direction / length : Vec3();
}

bool StickRests(Vec3 direction) {
    return direction.SqrMagnitude() < 9.9999994e-11f;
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
    return Quat::EulerRad(Vec3(0, 3.1415927f, 0));
}

bool SpeedBoostOver(const BoosterControl* booster) {
    return booster == nullptr || (booster->IsOffBoosterSpeedX2() && booster->IsOffBoosterSpeed());
}

}  // namespace vorla
