#include "actors/hide_bot.h"

#include "actors/actor_support.h"

#include "core/engine.h"
#include "core/physics.h"
#include "core/random.h"
#include "core/scene_object.h"
#include "flow/game_manager.h"
#include "progress/game_data.h"

namespace vorla {

namespace {

constexpr float kFleeTrigger = 2.5f;  // the seeker this close sends the bot running
constexpr float kFleeClearance = 4;   // how far from the seeker a flee point must lie
constexpr int kFleeDraws = 30;
constexpr float kArrived = 0.15f;
constexpr float kEnemyContactSeconds = 1;  // rubbing against another hider this long: new goal

// Level 1 teaches the seeker to catch, so its hiders stand still. Without a progress store
// there is no level to read and the check is skipped, as any missing reference is.
bool StandStillLevel() {
    return GameData::instance != nullptr && GameData::instance->GetLevel() == 1;
}

}  // namespace

void HideBot::InitEntity() {
    BaseEntity::InitEntity();
    Vec3 position = Object().Position();
    Object().SetPosition(Vec3(position.x, 0, position.z));
    IsScare = false;
    StayEnemyTime = 0;
}

Vec3 HideBot::RandomWanderPoint() {
    int radius = Engine::Get().Rng().Range(5, 15);
    Vec3 point = AIRandomNavmeshLocation2(static_cast<float>(radius), 3);
    point.y = 0;
    return point;
}

void HideBot::OnIdleStart() {
    IsMoving = false;
    IdleTime = Engine::Get().Rng().Range(0.0f, 0.1f);
    AIDisableToMove();
}

void HideBot::OnIdleExecute() {
    if (!MatchRuns() || StandStillLevel()) return;
    IdleTime -= Engine::Get().DeltaTime();
    if (IdleTime <= 0) m_StateMachine->ChangeState(EnemyMoveState::Instance());
}

void HideBot::OnMoveStart() {
    IsEnableChangeTarget = true;
    TargetingPos = RandomWanderPoint();
    IsMoving = true;
    AIEnableToMove();
}

void HideBot::OnMoveExecute() {
    if (!MatchRuns()) return;
    // One flee per leg: after running off, the bot keeps to its flee point.
    if (IsEnableChangeTarget &&
        GetDistanceToTarget(GameManager::instance->GetSeekPosition()) <= kFleeTrigger) {
        IsEnableChangeTarget = false;
        TargetingPos = GetTargetExitPlayer();
    }
    AIMoveToTarget(TargetingPos, 1);
    if (GetDistanceToTarget(TargetingPos) <= kArrived) {
        // Re-entering Move picks the next destination.
        if (IsDie) {
            m_StateMachine->ChangeState(EnemyIdleState::Instance());
        } else {
            m_StateMachine->ChangeState(EnemyMoveState::Instance());
        }
    }
}

Vec3 HideBot::GetTargetExitPlayer() {
    const Vec3 seeker =
        GameManager::instance != nullptr ? GameManager::instance->GetSeekPosition() : Vec3::Zero();
    Vec3 candidate = Object().Position();
    for (int i = 0; i < kFleeDraws; ++i) {
        candidate = AIRandomNavmeshLocation2(5, 3);
        if (Vec3::Distance(candidate, seeker) >= kFleeClearance) return candidate;
    }
    // Nowhere far enough: the last draw will have to do, close to the seeker or not.
    return candidate;
}

void HideBot::OnTouchStay(Collider& other) {
    if (other.Object().tag != "Enemy") return;
    StayEnemyTime += Engine::Get().DeltaTime();
    if (StayEnemyTime >= kEnemyContactSeconds) {
        // Two hiders stuck on each other: this one heads elsewhere, in whatever state it is.
        StayEnemyTime = 0;
        TargetingPos = RandomWanderPoint();
    }
}

void HideBot::OnTouchEnd(Collider& other) {
    if (other.Object().tag == "Enemy") StayEnemyTime = 0;
}

}  // namespace vorla
