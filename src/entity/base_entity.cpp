/*
 * Gives an actor its default behaviour: a state machine updated each tick, an optional navigation
 * agent and animator, and helpers for moving, turning and picking random destinations. OnCreate
 * has to run first, because Tick, InitEntity, OnStopMove and OnTeleport use the state machine
 * without checking for it, while the agent and animator are checked. Movement goes either through
 * the agent or straight to the object's position. The random-destination helpers retry a limited
 * number of times, and all their randomness comes from the engine's generator.
 */
#include "entity/base_entity.h"

#include <algorithm>
#include <cmath>

#include "core/engine.h"
#include "core/physics.h"
#include "core/random.h"
#include "core/scene_object.h"
#include "entity/match_trace.h"

namespace vorla {

namespace {
constexpr float kRadToDegree = 57.29578f;
}

// A draw from the enclosing cube lands in the sphere about 52% of the time, so the number of
// generator values used varies from call to call.
Vec3 RandomInsideUnitSphere() {
    Random& rng = Engine::Get().Rng();
    for (;;) {
        Vec3 p(rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f));
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

Vec2 RandomInsideUnitCircle() {
    Random& rng = Engine::Get().Rng();
    for (;;) {
        Vec2 p(rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f));
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

void BaseEntity::OnCreate() {
    InitStateMachine();
    InitNavMesh();
    m_Animator = Ref<Animator>(Object().GetComponent<Animator>());
}

// The state machine runs first, so a change it makes to IsMoving reaches the animator in the same
// frame.
void BaseEntity::Tick() {
    m_StateMachine->Update();
    if (Animator* animator = m_Animator.get()) animator->SetBool("IsMove", IsMoving);
}

// Run on entering the dead state. IsDie then stays set until InitEntity clears it, and OnStopMove
// relies on it.
void BaseEntity::OnDeadStart() {
    IsDie = true;
    AIDisableToMove();
    IsMoving = false;
}

// The flags are reset before the state change, so hooks run by that change already see a live,
// resting actor.
void BaseEntity::InitEntity() {
    IsMoving = false;
    IsDie = false;
    IsHideOnRadar = false;
    IsTeleport = false;
    m_StateMachine->ChangeState(EnemyIdleState::Instance());
}

void BaseEntity::InitStateMachine() {
    m_StateMachine = std::make_unique<StateMachine<BaseEntity>>(this);
    // Assigned rather than entered: a new actor starts idle without running the idle start.
    m_StateMachine->SetCurrentState(EnemyIdleState::Instance());
    m_StateMachine->SetGlobalState(EnemyGlobalState::Instance());
}

void BaseEntity::InitNavMesh() {
    m_AI = Ref<NavMeshAgent>(Object().GetComponent<NavMeshAgent>());
    NavMeshAgent* agent = m_AI.get();
    // An actor without an agent is allowed; the AI movement methods then do nothing.
    if (agent == nullptr) return;
    agent->enabled = true;
    agent->angularSpeed = 500;
    agent->stoppingDistance = 0;
    agent->acceleration = 1000;
}

void BaseEntity::AIEnableToMove() {
    if (Object().ActiveInHierarchy() && m_AI) m_AI->enabled = true;
}

void BaseEntity::AIDisableToMove() {
    if (m_AI && m_AI->enabled) m_AI->enabled = false;
}

void BaseEntity::AIMoveToTarget(Vec3 target, float changeSpeed) {
    if (!Object().ActiveInHierarchy() || !m_AI) return;
    m_AI->speed = m_MoveSpeed * changeSpeed;
    m_AI->SetDestination(target);
}

void BaseEntity::TransformMoveToTarget(Vec3 /*target*/, float changeSpeed) {
    // The goal is always TargetingPos; the argument is kept for the callers' sake.
    float step = m_MoveSpeed * changeSpeed * Engine::Get().DeltaTime();
    Vec3 position = Object().Position();
    Vec3 to = TargetingPos - position;
    float distance = to.Magnitude();
    // Snaps to the goal rather than overshooting: at speed 4, factor 1 and a 0.02 s frame the step
    // is 0.08, so a goal 0.05 away is reached now. The zero test also protects the division below.
    if (distance == 0 || (step >= 0 && distance <= step)) {
        Object().SetPosition(TargetingPos);
        return;
    }
    Object().SetPosition(position + to * (step / distance));
}

void BaseEntity::AIRotateToTarget(Vec3 target, bool isImmediate, float rotateSpeed) {
    SceneObject& obj = Object();
    Vec3 position = obj.Position();
    // Height is dropped so the actor turns only about the vertical axis; a target almost straight
    // above or below gives no direction and leaves the rotation alone.
    Vec3 d(target.x - position.x, 0, target.z - position.z);
    if (d.SqrMagnitude() < 9.9999994e-11f) return;
    Quat look = Quat::LookRotation(d, Vec3::Up());
    if (isImmediate) {
        obj.SetRotation(look);
        return;
    }
    Quat current = obj.Rotation();
    // A quaternion and its negation are the same rotation, hence the absolute value; the cap keeps
    // rounding from pushing acos out of its domain.
    float c = std::min(std::fabs(Quat::Dot(current, look)), 1.0f);
    if (c > 0.999999f) {
        obj.SetRotation(look);
        return;
    }
    float angle = 2.0f * std::acos(c) * kRadToDegree;
    if (angle == 0) {
        obj.SetRotation(look);
        return;
    }
    // rotateSpeed is in degrees per second: 400 over 0.02 s covers 8 degrees, so a 90 degree turn
    // gets t of about 0.089. The cap matters because the slerp does not clamp.
    float t = std::min(1.0f, rotateSpeed * Engine::Get().DeltaTime() / angle);
    obj.SetRotation(Quat::SlerpUnclamped(current, look, t));
}

void BaseEntity::OnStopMove() {
    // A dead actor stays dead when the match lets go of it.
    if (!IsDie) m_StateMachine->ChangeState(EnemyIdleState::Instance());
}

void BaseEntity::OnTeleport(Vec3 teleportTarget) {
    IsTeleport = true;
    Vec3 exit(teleportTarget.x, Object().Position().y, teleportTarget.z);
    // Traced before the move, while the object still reports its old position.
    TraceTeleport(Object(), Object().Position(), exit);
    if (m_AI && m_AI->enabled && Object().ActiveInHierarchy()) {
        m_AI->Warp(exit);  // an agent would otherwise pull the object back to its old spot
    }
    Object().SetPosition(exit);
    m_StateMachine->ChangeState(EnemyIdleState::Instance());
    Invoke("OnStopTeleport", 0.5, [this] { OnStopTeleport(); });
}

void BaseEntity::OnStopTeleport() {
    IsTeleport = false;
}

float BaseEntity::GetDistanceToTarget(Vec3 target) const {
    return Vec3::Distance(Object().Position(), target);
}

float BaseEntity::GetTurningTimeByTarget(Vec3 target) const {
    Vec3 forward = Object().Forward();
    Vec3 to = target - Object().Position();
    double lengths = std::sqrt(static_cast<double>(forward.SqrMagnitude()) * to.SqrMagnitude());
    float a = 0;
    // A target at the actor's own position has no direction; the angle stays 0 and the shortest
    // time is returned.
    if (lengths >= 1e-15) {
        double cosine =
            std::clamp(static_cast<double>(Vec3::Dot(forward, to)) / lengths, -1.0, 1.0);
        a = static_cast<float>(std::acos(cosine)) * kRadToDegree;
    }
    if (std::fabs(a) <= 30) return 0.3f;
    if (std::fabs(a) <= 90) return 0.5f;
    return 0.7f;
}

// Keeps the last sampled point even if all 100 attempts fall short of minDis, so callers may get a
// nearer one, or the actor's own position if no sample hit.
Vec3 BaseEntity::AIRandomNavmeshLocation2(float radius, float minDis) {
    Vec3 position = Object().Position();
    Vec3 result = position;
    Navigation& nav = Engine::Get().Service<Navigation>();
    for (int attempt = 0; attempt < 100; ++attempt) {
        Vec3 candidate = position + RandomInsideUnitSphere() * radius;
        NavMeshHit hit;
        if (nav.SamplePosition(candidate, &hit, radius, 1)) result = hit.position;
        if (Vec3::Distance(position, result) >= minDis) break;
    }
    return result;
}

Vec3 BaseEntity::AIRandomNavmeshLocation(float radius, float minDis) {
    Vec3 position = Object().Position();
    Vec3 end = position;
    for (int attempt = 0; attempt < 100; ++attempt) {
        Vec2 o = GetPointOnRing(radius - 1, radius);
        Vec3 candidate(position.x + o.x, position.y, position.z + o.y);
        end = GetHitMapBorder(position, candidate);
        // Shortened at the wall before the distance test, so a blocked direction counts by how far
        // the actor could really get.
        if (IsHitWall(position, end)) end = GetHitPointWall(position, end);
        if (Vec3::Distance(position, end) >= minDis) break;
    }
    return end;
}

// The length is aMinRadius plus the drawn length times the ring's width: for radii 4 and 5, a draw
// of (0.3, 0.4) gives (2.7, 3.6), length 4.5.
Vec2 BaseEntity::GetPointOnRing(float aMinRadius, float aMaxRadius) {
    Vec2 p = RandomInsideUnitCircle();
    Vec2 u = p.Magnitude() > 1e-5f ? p / p.Magnitude() : Vec2();
    return u * aMinRadius + p * (aMaxRadius - aMinRadius);
}

// One Default-layer collider anywhere on the way rejects the whole move by returning the start,
// not the point of contact.
Vec3 BaseEntity::GetHitMapBorder(Vec3 startPoint, Vec3 endPoint) {
    Physics& physics = Engine::Get().Service<Physics>();
    Vec3 direction = endPoint - startPoint;
    int defaultLayer = physics.NameToLayer("Default");
    for (const RaycastHit& hit : physics.RaycastAll(startPoint, direction, direction.Magnitude())) {
        if (hit.collider != nullptr && hit.collider->Object().layer == defaultLayer)
            return startPoint;
    }
    return endPoint;
}

bool BaseEntity::IsHitWall(Vec3 startPoint, Vec3 endPoint) {
    Navigation& nav = Engine::Get().Service<Navigation>();
    NavMeshHit hit;
    // The area's index serves as the mask, as the maps were made for.
    return nav.Raycast(startPoint, endPoint, &hit, nav.GetAreaFromName("Not Walkable"));
}

// Keeps the start's height, and returns the start itself when nothing is hit.
Vec3 BaseEntity::GetHitPointWall(Vec3 startPoint, Vec3 endPoint) {
    Navigation& nav = Engine::Get().Service<Navigation>();
    NavMeshHit hit;
    if (nav.Raycast(startPoint, endPoint, &hit, nav.GetAreaFromName("Not Walkable"))) {
        return Vec3(hit.position.x, startPoint.y, hit.position.z);
    }
    return startPoint;
}

}  // namespace vorla
