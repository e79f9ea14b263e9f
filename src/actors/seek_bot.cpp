#include "actors/seek_bot.h"

#include "actors/actor_support.h"

#include "core/engine.h"
#include "core/physics.h"
#include "core/random.h"
#include "core/scene_object.h"
#include "flow/game_manager.h"
#include "flow/match_outlets.h"

namespace vorla {

namespace {

constexpr float kNearestLimit = 100;
constexpr float kArrived = 0.15f;
constexpr float kChaseTurnSpeed = 200;
constexpr float kStopShort = 1;  // the bot walks up to a point this short of its target
constexpr float kPatrolMinDistance = 3;

}  // namespace

void SeekBot::InitEntity() {
    BaseEntity::InitEntity();
    Vec3 position = Object().Position();
    Object().SetPosition(Vec3(position.x, 0, position.z));
    SetRadarActive(false);
}

void SeekBot::OnIdleStart() {
    IsMoving = false;
    AIDisableToMove();
}

void SeekBot::OnIdleExecute() {
    // After a patrol point or an attack the bot rests here a single frame.
    if (MatchRuns()) m_StateMachine->ChangeState(EnemyMoveState::Instance());
}

void SeekBot::OnMoveStart() {
    SetRadarActive(true);
    AIEnableToMove();
    IsMoving = true;
    const int radius = Engine::Get().Rng().Range(6, 12);
    Vec3 point = AIRandomNavmeshLocation2(static_cast<float>(radius), kPatrolMinDistance);
    point.y = 0;
    TargetingPos = point;
}

void SeekBot::OnMoveExecute() {
    if (!MatchRuns()) return;
    // The bot knows where every hider is: the find range is a straight line, walls or not.
    BaseEntity* nearest = FindEnemyNearest();
    if (Catchable(nearest) && GetDistanceToTarget(nearest->Object().Position()) < FindRange) {
        m_StateMachine->ChangeState(EnemyChaseState::Instance());
        return;
    }
    AIMoveToTarget(TargetingPos, 1);
    if (GetDistanceToTarget(TargetingPos) <= kArrived) {
        m_StateMachine->ChangeState(EnemyIdleState::Instance());
    }
}

BaseEntity* SeekBot::FindEnemyNearest() const {
    if (GameManager::instance == nullptr) return nullptr;
    BaseEntity* choice = nullptr;
    float best = kNearestLimit;
    const Vec3 position = Object().Position();
    // The dead are not tested: dying takes a hider off the registry.
    for (const Ref<BaseEntity>& ref : GameManager::instance->m_EnemyInScene) {
        BaseEntity* e = ref.get();
        if (e == nullptr) continue;
        const float d = Vec3::Distance(position, e->Object().Position());
        if (d < best && !e->IsHideOnRadar) {
            choice = e;
            best = d;
        }
    }
    return choice;
}

void SeekBot::OnChaseExecute() {
    CatchPass();

    BaseEntity* nearest = FindEnemyNearest();
    if (nearest != nullptr && eTarget.get() != nearest && !nearest->IsHideOnRadar) {
        eTarget = nearest;
    }
    BaseEntity* target = eTarget.get();
    // Once per chase that turns on the player: the player hears and sees it coming.
    const bool player = target != nullptr && GameManager::instance != nullptr &&
                        &target->Object() == GameManager::instance->m_HideCache.get() &&
                        GameManager::instance->m_ControlType == ControlType::Hide;
    if (player && !chasingPlayer_) MatchOutlets::Current().OnChaseAlert(Object());
    chasingPlayer_ = player;
    if (target == nullptr || target->IsDie) {
        AIDisableToMove();
        IsMoving = false;
        m_StateMachine->ChangeState(EnemyMoveState::Instance());
        return;
    }

    AIEnableToMove();
    const Vec3 targetPosition = target->Object().Position();
    AIRotateToTarget(targetPosition, false, kChaseTurnSpeed);
    IsMoving = true;
    // While the attack plays the bot only turns toward its target; it sets no new goal.
    if (IsAttacking) return;

    const Vec3 position = Object().Position();
    const Vec3 to = targetPosition - position;
    const float d = to.Magnitude();
    const Vec3 u = d > 0.00001f ? to / d : Vec3();
    TargetingPos = position + u * (d - kStopShort);
    AIMoveToTarget(TargetingPos, 1);
    if (d > FindRange || target->IsHideOnRadar) {
        m_StateMachine->ChangeState(EnemyIdleState::Instance());
    }
}

void SeekBot::TakeDamage() {
    if (!MatchRuns()) return;
    // Only who the cone shows at this very moment is hit; there is no later pass, and a
    // ghost is spared.
    HitPass(Catchable);
}

void SeekBot::AttackFinish() {
    IsAttacking = false;
    m_StateMachine->ChangeState(EnemyIdleState::Instance());
}

}  // namespace vorla
