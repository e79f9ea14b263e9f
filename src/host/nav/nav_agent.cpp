#include "host/nav/nav_agent.h"

#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/engine.h"
#include "core/scene_object.h"
#include "host/nav/detour_navigation.h"

namespace vorla {
namespace {

constexpr int kMaxPathPolys = DetourNavigation::kMaxPathPolys;
// Corners looked at per step; the walk of one frame never gets past more than a few, and the
// straight path costs in proportion to the corners it finds, every frame for every agent.
constexpr int kStepCorners = 4;
constexpr float kArrived = 1e-4f;

Vec3 V(const float* p) {
    return {p[0], p[1], p[2]};
}
// A point as Detour takes it.
struct Pt {
    explicit Pt(Vec3 p) : v{p.x, p.y, p.z} {}
    float v[3];
};

// The length of the polyline from `from` through the n corners in verts.
double PathLength(Vec3 from, const float* verts, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += Vec3::Distance(from, V(verts + i * 3));
        from = V(verts + i * 3);
    }
    return sum;
}

std::string Text(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", double(v.x), double(v.y), double(v.z));
    return buf;
}

}  // namespace

DetourAgent::DetourAgent(DetourNavigation& nav, NavMeshAgent& agent) : nav_(nav), agent_(agent) {
    corridor_.init(kMaxPathPolys);
}

const dtQueryFilter& DetourAgent::Filter() {
    if (!filterMade_ || filterMask_ != agent_.areaMask) {
        filter_ = FilterFor(agent_.areaMask);
        filterMask_ = agent_.areaMask;
        filterMade_ = true;
    }
    return filter_;
}

int DetourAgent::Corners(float* verts, unsigned char* flags, int max) const {
    if (!hasPath_ || corridor_.getPathCount() == 0) return 0;
    // The straight path begins with the agent's own position; the corners are what follows.
    float pts[(kMaxPathPolys + 1) * 3];
    unsigned char fl[kMaxPathPolys + 1];
    int n = 0;
    max = std::min(max, kMaxPathPolys);
    if (dtStatusFailed(nav_.Query()->findStraightPath(corridor_.getPos(), corridor_.getTarget(),
                                                      corridor_.getPath(), corridor_.getPathCount(),
                                                      pts, fl, nullptr, &n, max + 1)) ||
        n <= 1) {
        return 0;
    }
    std::copy(pts + 3, pts + n * 3, verts);
    std::copy(fl + 1, fl + n, flags);
    return n - 1;
}

float DetourAgent::RemainingDistance() const {
    if (!hasPath_ || !placed_ || generation_ != nav_.Generation()) return 0;
    float verts[kMaxPathPolys * 3];
    unsigned char flags[kMaxPathPolys];
    const int n = Corners(verts, flags, kMaxPathPolys);
    return static_cast<float>(PathLength(V(corridor_.getPos()), verts, n));
}

void DetourAgent::WritePosition(Vec3 p) {
    SceneObject& o = agent_.Object();
    o.SetPosition(p);
    // Read back: under a parent the stored value may round differently from what we wrote.
    written_ = o.Position();
}

void DetourAgent::DropPath() {
    hasPath_ = false;
    currentSpeed_ = 0;
    velocity_ = {};
    if (placed_ && corridor_.getPathCount() > 0) {
        corridor_.reset(corridor_.getFirstPoly(), corridor_.getPos());
    }
}

bool DetourAgent::EnsurePlaced() {
    if (!nav_.HasMesh()) {
        placed_ = false;
        return false;
    }
    const Vec3 at = agent_.Object().Position();
    if (placed_ && generation_ == nav_.Generation() && at == written_) return true;
    // Whatever moved the object (a teleport, a new mesh) leaves the goal as it was.
    const bool replan = hasPath_;
    hasPath_ = false;
    const dtQueryFilter& filter = Filter();
    Vec3 p;
    const dtPolyRef ref = nav_.Nearest(at, nav_.placeExtents, filter, &p);
    if (ref == 0) {
        placed_ = false;
        currentSpeed_ = 0;
        velocity_ = {};
        if (!warned_) {
            warned_ = true;
            LogError("NavMeshAgent on '" + agent_.Object().name + "': no navigation mesh near " +
                     Text(at));
        }
        return false;
    }
    warned_ = false;
    corridor_.reset(ref, Pt(p).v);
    generation_ = nav_.Generation();
    placed_ = true;
    WritePosition(p);
    if (replan && !Plan(target_)) DropPath();
    return true;
}

bool DetourAgent::Plan(Vec3 target) {
    const dtQueryFilter& filter = Filter();
    Vec3 end;
    const dtPolyRef endRef = nav_.Nearest(target, nav_.placeExtents, filter, &end);
    if (endRef == 0) return false;
    dtPolyRef path[kMaxPathPolys];
    // The goal cannot be reached: walk to the point nearest it on the last polygon we can.
    float goal[3] = {end.x, end.y, end.z};
    const int n =
        nav_.FindPath(corridor_.getFirstPoly(), corridor_.getPos(), endRef, goal, filter, path);
    if (n == 0) return false;
    corridor_.setCorridor(goal, path, n);
    destination_ = end;
    target_ = target;
    hasPath_ = true;
    return true;
}

bool DetourAgent::SetDestination(Vec3 target) {
    if (!agent_.IsActiveAndEnabled() || !IsFinite(target) || !EnsurePlaced()) return false;
    // Actors ask for their goal every frame; the corridor to an unchanged goal is still good,
    // and planning it afresh each frame is most of what an agent would cost.
    if (hasPath_ && target == target_) return true;
    return Plan(target);
}

void DetourAgent::Warp(Vec3 position) {
    DropPath();
    if (!IsFinite(position)) return;
    const dtQueryFilter& filter = Filter();
    Vec3 p;
    const dtPolyRef ref = nav_.Nearest(position, nav_.placeExtents, filter, &p);
    if (ref == 0) {
        placed_ = false;
        agent_.Object().SetPosition(position);
        return;
    }
    corridor_.reset(ref, Pt(p).v);
    generation_ = nav_.Generation();
    placed_ = true;
    WritePosition(p);
}

void DetourAgent::ResetPath() {
    DropPath();
}

void DetourAgent::Step(float dt) {
    if (!agent_.IsActiveAndEnabled()) {
        if (wasActive_) {
            DropPath();
            placed_ = false;  // enabling again puts it back on the mesh
        }
        wasActive_ = false;
        return;
    }
    wasActive_ = true;
    if (!EnsurePlaced() || !hasPath_ || !(dt > 0)) return;

    float verts[kStepCorners * 3];
    unsigned char flags[kStepCorners];
    const int n = Corners(verts, flags, kStepCorners);
    const Vec3 before = V(corridor_.getPos());
    const double along = PathLength(before, verts, n);
    // Only once the end is among the corners do we know how far it is to the stop.
    const bool endInSight = n > 0 && (flags[n - 1] & DT_STRAIGHTPATH_END) != 0;
    const float toStop = endInSight ? static_cast<float>(along) - agent_.stoppingDistance : FLT_MAX;
    if (n == 0 || toStop <= kArrived) {
        currentSpeed_ = 0;
        velocity_ = {};
        return;
    }

    const float accel = std::max(agent_.acceleration, 0.0f);
    float desired = agent_.isStopped ? 0.0f : std::max(agent_.speed, 0.0f);
    // Brake so as to come to rest on the stop. Slowing by accel * dt a frame from speed v
    // covers v * v / (2 accel) + v * dt / 2, so this is the fastest speed that still stops in
    // time, frame by frame rather than in the continuous limit.
    if (endInSight) {
        const float adt = accel * dt;
        desired = std::min(desired, 0.5f * (std::sqrt(adt * adt + 8.0f * accel * toStop) - adt));
    }
    currentSpeed_ = MoveTowards(currentSpeed_, desired, accel * dt);
    float budget = std::min(currentSpeed_ * dt, toStop);

    const dtQueryFilter& filter = Filter();
    dtNavMeshQuery* q = nav_.Query();
    Vec3 p = before;
    for (int i = 0; i < n && budget > 0; ++i) {
        const Vec3 c = V(verts + i * 3);
        const float seg = Vec3::Distance(p, c);
        if (budget < seg) {
            const Vec3 to = p + (c - p) * (budget / seg);
            corridor_.movePosition(Pt(to).v, q, &filter);
            break;
        }
        // Corner by corner, so the walk never cuts across what the corner goes round.
        corridor_.movePosition(Pt(c).v, q, &filter);
        budget -= seg;
        p = c;
    }
    const Vec3 after = V(corridor_.getPos());
    WritePosition(after);
    velocity_ = (after - before) / dt;

    const Vec3 flat{velocity_.x, 0, velocity_.z};
    if (agent_.updateRotation && flat.SqrMagnitude() > 1e-8f) {
        SceneObject& o = agent_.Object();
        o.SetRotation(
            Quat::RotateTowards(o.Rotation(), Quat::LookRotation(flat), agent_.angularSpeed * dt));
    }
}

}  // namespace vorla
