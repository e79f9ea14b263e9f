#include "actors/actor_support.h"

#include "core/engine.h"
#include "core/input.h"
#include "core/scene_object.h"
#include "flow/game_manager.h"

namespace vorla {

bool MatchRuns() {
    return GameManager::instance != nullptr && GameManager::instance->IsGameRunning();
}

BaseEntity* EntityOf(Collider* c) {
    return c != nullptr ? c->Object().GetComponent<BaseEntity>() : nullptr;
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

bool SpeedBoostOver(const BoosterControl* booster) {
    return booster == nullptr || (booster->IsOffBoosterSpeedX2() && booster->IsOffBoosterSpeed());
}

}  // namespace vorla
