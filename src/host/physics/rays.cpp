// Ray queries. Bullet's broadphase finds the colliders whose bounds the ray crosses; where the
// ray enters each is worked out here in closed form for the three shapes colliders have. That
// lands exactly on the surface and costs a fraction of Bullet's general convex cast, which
// matters since every vision cone casts several rays every frame.
#include <algorithm>
#include <cmath>

#include <LinearMath/btAabbUtil2.h>

#include "host/physics/world.h"

namespace vorla {

namespace {

// Rays longer than this are cut at the edge of the world, so that the hit fraction keeps its
// precision for an "infinite" ray.
constexpr float kLongRay = 1e4f;

struct D3 {
    double x, y, z;
};
D3 ToD(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
double Dot(const D3& a, const D3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

using Entry = RayEntry;

void SetNormal(Entry* e, double x, double y, double z) {
    e->normal[0] = x;
    e->normal[1] = y;
    e->normal[2] = z;
}

// First entry into a sphere at `c`, for a ray from f along d with t in [0, 1]. A ray from
// inside does not enter it.
bool EnterSphere(const D3& f, const D3& d, const D3& c, double r, Entry* e) {
    D3 m{f.x - c.x, f.y - c.y, f.z - c.z};
    double a = Dot(d, d);
    double b = Dot(m, d);
    double k = Dot(m, m) - r * r;
    if (k < 0 || a <= 0) return false;
    double disc = b * b - a * k;
    if (disc < 0) return false;
    double t = (-b - std::sqrt(disc)) / a;
    if (t < 0 || t > 1) return false;
    e->t = t;
    SetNormal(e, (m.x + t * d.x) / r, (m.y + t * d.y) / r, (m.z + t * d.z) / r);
    return true;
}

bool EnterBox(const D3& f, const D3& d, const btVector3& half, Entry* e) {
    const double from[3] = {f.x, f.y, f.z};
    const double dir[3] = {d.x, d.y, d.z};
    double enter = -1e300;
    double exit = 1e300;
    int axis = -1;
    double sign = 0;
    for (int i = 0; i < 3; ++i) {
        const double h = half[i];
        if (dir[i] == 0) {
            if (from[i] < -h || from[i] > h) return false;
            continue;
        }
        double t1 = (-h - from[i]) / dir[i];
        double t2 = (h - from[i]) / dir[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            axis = i;
            sign = dir[i] > 0 ? -1 : 1;
        }
        exit = std::min(exit, t2);
        if (enter > exit) return false;
    }
    // Inside (the entry lies behind the start), or beyond the end.
    if (axis < 0 || enter < 0 || enter > 1) return false;
    e->t = enter;
    SetNormal(e, axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0);
    return true;
}

// A capsule along its local y axis is a cylinder and two spheres; from outside, the ray
// enters it where it first enters one of them.
bool EnterCapsule(const D3& f, const D3& d, double r, double h, Entry* e) {
    double y = std::clamp(f.y, -h, h);
    if (f.x * f.x + (f.y - y) * (f.y - y) + f.z * f.z < r * r) return false;
    bool found = false;
    Entry best;
    best.t = 2;
    double a = d.x * d.x + d.z * d.z;
    if (a > 0) {
        double b = f.x * d.x + f.z * d.z;
        double k = f.x * f.x + f.z * f.z - r * r;
        double disc = b * b - a * k;
        if (disc >= 0) {
            double t = (-b - std::sqrt(disc)) / a;
            double at = f.y + t * d.y;
            if (t >= 0 && t <= 1 && at >= -h && at <= h) {
                best.t = t;
                SetNormal(&best, (f.x + t * d.x) / r, 0, (f.z + t * d.z) / r);
                found = true;
            }
        }
    }
    for (double cy : {h, -h}) {
        Entry cap;
        if (EnterSphere(f, d, {0, cy, 0}, r, &cap) && cap.t < best.t) {
            best = cap;
            found = true;
        }
    }
    if (found) *e = best;
    return found;
}

// Where the segment from..to first enters the body's collision object, if it does.
bool Enter(const Body& b, const btVector3& from, const btVector3& to, Entry* e) {
    const btTransform& frame = b.object.getWorldTransform();
    D3 f = ToD(frame.invXform(from));
    D3 t = ToD(frame.invXform(to));
    D3 d{t.x - f.x, t.y - f.y, t.z - f.z};
    bool hit = false;
    switch (b.placed.kind) {
        case ShapeKind::Box:
            hit = EnterBox(
                f, d, static_cast<const btBoxShape*>(b.shape.get())->getHalfExtentsWithMargin(), e);
            break;
        case ShapeKind::Sphere:
            hit = EnterSphere(f, d, {0, 0, 0}, b.placed.radius, e);
            break;
        case ShapeKind::Capsule:
            hit = EnterCapsule(f, d, b.placed.radius, b.placed.halfSegment, e);
            break;
    }
    if (!hit) return false;
    btVector3 n = frame.getBasis() * btVector3(static_cast<btScalar>(e->normal[0]),
                                               static_cast<btScalar>(e->normal[1]),
                                               static_cast<btScalar>(e->normal[2]));
    SetNormal(e, n.x(), n.y(), n.z());
    return true;
}

// The segment's test against bounding boxes, as Bullet's tree does it.
struct RaySlab {
    RaySlab(const btVector3& f, const btVector3& to) : from(f) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            inverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            signs[i] = inverse[i] < 0;
        }
        reach = dir.dot(to - from);
    }
    bool Crosses(const btBroadphaseProxy* proxy) const {
        if (proxy == nullptr) return false;
        btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
        btScalar enter = 0;
        return btRayAabb2(from, inverse, signs, bounds, enter, 0, reach);
    }
    btVector3 from;
    btVector3 inverse;
    unsigned int signs[3];
    btScalar reach;
};

// Walks the broadphase along the ray and hands every collider the query may see to `visit`.
template <class Visit>
struct RayWalk : btBroadphaseRayCallback {
    RayWalk(const RaySlab& slab, LayerMask m, QueryTriggers t, Visit v)
        : mask(m), triggers(t), visit(v) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = slab.inverse[i];
            m_signs[i] = slab.signs[i];
        }
        m_lambda_max = slab.reach;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        const Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (b != nullptr && AcceptsBody(*b, mask, triggers)) visit(*b);
        return true;
    }
    LayerMask mask;
    QueryTriggers triggers;
    Visit visit;
};

template <class Visit>
void WalkRay(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
             LayerMask mask, QueryTriggers triggers, Visit visit) {
    RayWalk<Visit> walk(RaySlab(from, to), mask, triggers, visit);
    broadphase.rayTest(from, to, walk);
}

// Every body the query may see whose bounds the segment crosses: the few under the mask one
// by one, or else those Bullet's tree finds along the ray.
template <class Visit>
void ForEachOnRay(BulletPhysics::Impl& w, const btVector3& from, const btVector3& to,
                  LayerMask mask, QueryTriggers triggers, Visit visit) {
    // Every collider's bounds lie within the tree's: a ray whose box misses those meets
    // nothing, and a query into the open (a seeker looking out over the edge) ends here.
    btVector3 worldLo, worldHi;
    w.broadphase.getBroadphaseAabb(worldLo, worldHi);
    btVector3 lo = from;
    btVector3 hi = from;
    lo.setMin(to);
    hi.setMax(to);
    if (!BoundsOverlap(lo, hi, worldLo, worldHi)) return;
    if (w.FewUnder(mask, w.few)) {
        RaySlab slab(from, to);
        for (const Body* b : w.few) {
            if (AcceptsBody(*b, mask, triggers) && slab.Crosses(b->object.getBroadphaseHandle())) {
                visit(*b);
            }
        }
        return;
    }
    WalkRay(w.broadphase, from, to, mask, triggers, visit);
}

// How far a ray of `length` needs to go to leave everything in the world behind.
float UsefulLength(const btBroadphaseInterface& broadphase, Vec3 origin, float length) {
    if (length <= kLongRay) return length;
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    double far = 0;
    for (int corner = 0; corner < 8; ++corner) {
        btVector3 p((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                    (corner & 4) ? hi.z() : lo.z());
        double dx = p.x() - origin.x, dy = p.y() - origin.y, dz = p.z() - origin.z;
        far = std::max(far, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return static_cast<float>(std::min<double>(length, far + 1.0));
}

// Entry e into b comes before the best so far; equal distances go to the first registered,
// whatever order the tree walks in.
bool Closer(const Entry& e, const Body& b, const Entry& best, const Body* nearest) {
    return nearest == nullptr || e.t < best.t || (e.t == best.t && b.order < nearest->order);
}

RaycastHit MakeHit(const Body& b, Vec3 origin, Vec3 direction, float length, const Entry& e) {
    RaycastHit hit;
    hit.collider = b.collider;
    hit.distance = static_cast<float>(e.t * length);
    hit.point = origin + direction * hit.distance;
    hit.normal = Vec3(static_cast<float>(e.normal[0]), static_cast<float>(e.normal[1]),
                      static_cast<float>(e.normal[2]))
                     .Normalized();
    return hit;
}

}  // namespace

bool BulletPhysics::CastRay(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
                            LayerMask mask, QueryTriggers triggers) {
    Impl& w = *impl_;
    w.Sync();
    float length = UsefulLength(w.broadphase, origin, maxDistance);
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + direction * length);
    const Body* nearest = nullptr;
    Entry best;
    ForEachOnRay(w, from, to, mask, triggers, [&](const Body& b) {
        Entry e;
        if (!Enter(b, from, to, &e)) return;
        if (Closer(e, b, best, nearest)) {
            nearest = &b;
            best = e;
        }
    });
    if (nearest == nullptr) return false;
    if (hit != nullptr) *hit = MakeHit(*nearest, origin, direction, length, best);
    return true;
}

void BulletPhysics::CastFan(Vec3 origin, std::span<const FanLine> lines, LayerMask mask,
                            QueryTriggers triggers) {
    Impl& w = *impl_;
    w.Sync();
    // One broadphase pass over the box around the whole fan; each line then meets only the
    // colliders whose bounds it crosses, entered exactly as a single ray would.
    btVector3 from = ToBt(origin);
    btVector3 lo = from;
    btVector3 hi = from;
    // The lines' ends, worked out once for the box and the lines (a fan of the usual size).
    constexpr size_t kKept = 16;
    float lengths[kKept];
    btVector3 ends[kKept];
    for (size_t i = 0; i < lines.size(); ++i) {
        const FanLine& line = lines[i];
        const float length = UsefulLength(w.broadphase, origin, line.length);
        btVector3 to = ToBt(origin + line.direction * length);
        if (i < kKept) {
            lengths[i] = length;
            ends[i] = to;
        }
        lo.setMin(to);
        hi.setMax(to);
    }
    std::vector<Body*>& candidates = w.inBounds;
    w.GatherInBounds(lo, hi, mask, triggers, candidates);
    for (size_t i = 0; i < lines.size(); ++i) {
        const FanLine& line = lines[i];
        const float length =
            i < kKept ? lengths[i] : UsefulLength(w.broadphase, origin, line.length);
        const btVector3 to = i < kKept ? ends[i] : ToBt(origin + line.direction * length);
        const RaySlab slab(from, to);
        const Body* nearest = nullptr;
        Entry best;
        for (const Body* b : candidates) {
            if (!slab.Crosses(b->object.getBroadphaseHandle())) continue;
            Entry e;
            if (!Enter(*b, from, to, &e)) continue;
            if (Closer(e, *b, best, nearest)) {
                nearest = b;
                best = e;
            }
        }
        if (nearest != nullptr) *line.hit = MakeHit(*nearest, origin, line.direction, length, best);
    }
}

void BulletPhysics::CastRayAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                               QueryTriggers triggers, std::vector<RaycastHit>& out) {
    Impl& w = *impl_;
    w.Sync();
    float length = UsefulLength(w.broadphase, origin, maxDistance);
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + direction * length);
    std::vector<std::pair<Entry, const Body*>>& hits = w.rayHits;
    hits.clear();
    ForEachOnRay(w, from, to, mask, triggers, [&](const Body& b) {
        Entry e;
        if (Enter(b, from, to, &e)) hits.push_back({e, &b});
    });
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
        if (a.first.t != b.first.t) return a.first.t < b.first.t;
        return a.second->order < b.second->order;
    });
    out.reserve(out.size() + hits.size());
    for (const auto& [e, b] : hits)
        out.push_back(MakeHit(*b, origin, direction, length, e));
}

}  // namespace vorla
