// The character mover: sweep the capsule along the displacement, stop a skin short of the
// first solid collider, and slide the rest along it. One sweep covers the whole way, so no
// displacement is long enough to pass through a wall, whatever the frame time.
#include <algorithm>
#include <cmath>

#include "host/physics/box_overlap.h"
#include "host/physics/mover_screens.h"
#include "host/physics/world.h"

namespace vorla {

namespace {

constexpr int kSlides = 4;
constexpr int kDepenetrations = 4;
// A surface the capsule moves along or away from, give or take Bullet's rounding, does not
// stop it: without this a mover touching a wall would stick to it.
constexpr btScalar kParallel = kMoverParallel;
constexpr btScalar kPenetration = kMoverPenetration;

// The contact test reports no depth under kPenetration from a collider at least this far
// off (a capsule resting on the floor is at zero).
constexpr float kClearOfPush = kPenetration / 2;
// The sweep stops once the shapes come within 1e-3 of each other; beyond this it cannot.
constexpr float kClearOfSweep = 5e-3f;
// Covers the rounding of the sweep's box axes and of Bullet's transforms.
constexpr double kPad = 1e-3;

bool Blocks(const Body& b, const SceneObject& self) {
    return !b.params.trigger && !IsWithin(b.collider->Object(), self);
}

// The mover's capsule with its collision object at `at`.
WorldShape CapsuleAt(const Body& m, const btVector3& at) {
    WorldShape s = CollisionShapeOf(m);
    s.position = FromBt(at);
    return s;
}

// `triggers` is the world's, reused from sweep to sweep.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
    SweepCollector(const Body& m, const btVector3& from, const btVector3& w, const btVector3& d,
                   std::vector<std::pair<btScalar, Body*>>& t)
        : self(m),
          dir(d),
          capsule(CapsuleAt(m, from)),
          way(w),
          swept(SweptBox(capsule, w)),
          triggers(t) {
        triggers.clear();
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (b == nullptr || b == &self || IsWithin(b->collider->Object(), self.collider->Object()))
            return false;
        // Out of reach of the whole way, or only ever slid along: nothing it could report
        // changes the sweep.
        if (!b->params.trigger && b->placed.kind == ShapeKind::Box &&
            WalksOn(b->object.getWorldTransform(), static_cast<const btBoxShape&>(*b->shape),
                    capsule, way)) {
            return false;
        }
        return !SweepClearsByDistance(swept, CollisionShapeOf(*b));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        Body* b = BodyOf(r.m_hitCollisionObject);
        if (b->params.trigger) {
            triggers.push_back({r.m_hitFraction, b});
            return m_closestHitFraction;
        }
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        if (n.dot(dir) >= kParallel) return m_closestHitFraction;
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            normal = n.normalized();
            hit = true;
        }
        return m_closestHitFraction;
    }
    const Body& self;
    btVector3 dir;
    WorldShape capsule;
    btVector3 way;
    WorldShape swept;
    bool hit = false;
    btVector3 normal{0, 0, 0};
    std::vector<std::pair<btScalar, Body*>>& triggers;
};

// How far to push the capsule out of the solid colliders it overlaps; `pushes` is the world's,
// reused from test to test.
struct PenetrationCollector : btCollisionWorld::ContactResultCallback {
    PenetrationCollector(const Body& m, const btVector3& at,
                         std::vector<std::pair<const Body*, btVector3>>& p)
        : self(m), capsule(CapsuleAt(m, at)), pushes(p) {
        pushes.clear();
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return b != nullptr && b != &self && Blocks(*b, self.collider->Object()) &&
               !ContactClears(capsule, CollisionShapeOf(*b));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        btScalar depth = cp.getDistance();
        if (depth >= kPenetration) return 0;
        bool selfIsA = w0->getCollisionObject() == &self.object;
        const Body* other = BodyOf(selfIsA ? w1->getCollisionObject() : w0->getCollisionObject());
        // The normal on B points from B toward A.
        btVector3 push = cp.m_normalWorldOnB * (selfIsA ? -depth : depth);
        // The deepest point of each collider decides that collider's push.
        for (auto& [b, p] : pushes) {
            if (b == other) {
                if (push.length2() > p.length2()) p = push;
                return 0;
            }
        }
        pushes.push_back({other, push});
        return 0;
    }
    const Body& self;
    WorldShape capsule;
    std::vector<std::pair<const Body*, btVector3>>& pushes;
};

void NoteCrossed(Body& mover, const SweepCollector& cb, btScalar upTo) {
    for (const auto& [fraction, trigger] : cb.triggers) {
        // A trigger it was already inside at the start is not one it went through.
        if (fraction <= 0 || fraction > upTo) continue;
        if (std::find(mover.crossed.begin(), mover.crossed.end(), trigger) == mover.crossed.end()) {
            mover.crossed.push_back(trigger);
        }
    }
}

}  // namespace

bool ContactClears(const WorldShape& capsule, const WorldShape& other) {
    return !ShapesTouch(capsule, other, kClearOfPush);
}

bool SweepClearsByDistance(const WorldShape& swept, const WorldShape& other) {
    return !ShapesTouch(swept, other, kClearOfSweep);
}

WorldShape SweptBox(const WorldShape& capsule, const btVector3& way) {
    // Its axes are the way across the ground, up and the side, so that a walk's box hugs its
    // path.
    const Vec3 axis = capsule.rotation * Vec3::Up();
    const double ay = std::min(1.0, std::fabs(static_cast<double>(axis.y)));
    // A capsule tipped off upright reaches out sideways by this much at its ends.
    const double tilt = capsule.halfSegment * std::sqrt(1 - ay * ay);
    const double flat =
        std::sqrt(static_cast<double>(way.x()) * way.x() + static_cast<double>(way.z()) * way.z());
    const double r = capsule.radius;
    WorldShape box;
    box.kind = ShapeKind::Box;
    box.position = capsule.position + FromBt(way) * 0.5f;
    box.rotation =
        flat > 1e-6 ? Quat::LookRotation(Vec3(way.x(), 0, way.z()), Vec3::Up()) : Quat::Identity();
    const double side = r + tilt + kPad;
    box.halfExtents = Vec3(static_cast<float>(side),
                           static_cast<float>(capsule.halfSegment * ay + r +
                                              std::fabs(static_cast<double>(way.y())) / 2 + kPad),
                           static_cast<float>(side + (flat > 1e-6 ? flat / 2 : 0)));
    // Rounding to float must not shrink the box.
    box.halfExtents = box.halfExtents * (1 + 1e-5f);
    return box;
}

bool WalksOn(const btTransform& frame, const btBoxShape& box, const WorldShape& capsule,
             const btVector3& way) {
    if (way.y() < 0) return false;
    const btMatrix3x3& basis = frame.getBasis();
    // The box's local up is the world's.
    if (std::fabs(basis[0][1]) > 1e-6f || std::fabs(basis[2][1]) > 1e-6f || basis[1][1] <= 0)
        return false;
    const btVector3 half = box.getHalfExtentsWithMargin();
    const double margin = box.getMargin();
    const btVector3 cap = ToBt(capsule.rotation * Vec3(0, capsule.halfSegment, 0));
    const btVector3 start = ToBt(capsule.position);
    for (const btVector3& p : {start + cap, start - cap, start + way + cap, start + way - cap}) {
        const btVector3 local = frame.invXform(p);
        if (std::fabs(static_cast<double>(local.x())) > half.x() - margin - kPad) return false;
        if (std::fabs(static_cast<double>(local.z())) > half.z() - margin - kPad) return false;
        if (static_cast<double>(local.y()) < half.y() - margin + kPad) return false;
    }
    return true;
}

void BulletPhysics::Impl::Move(Body& m, Vec3 displacement) {
    Sync();
    SceneObject& object = m.collider->Object();
    if (!m.inWorld) {
        // No usable shape (its object's transform is not finite): nothing to collide with.
        object.SetPosition(object.Position() + displacement);
        return;
    }
    const auto& mover = static_cast<const CharacterMover&>(*m.collider);
    btScalar skin = std::isfinite(mover.skinWidth) ? std::max(0.0f, mover.skinWidth) : 0;
    btTransform at = m.object.getWorldTransform();
    const btVector3 start = at.getOrigin();
    btVector3 pos = start;

    // A wall moved onto the mover, or it was placed inside one: step out first, or every
    // sweep would stop at once.
    for (int i = 0; i < kDepenetrations; ++i) {
        at.setOrigin(pos);
        m.object.setWorldTransform(at);
        PenetrationCollector cb(m, pos, movePushes);
        world.contactTest(&m.object, cb);
        btVector3 push(0, 0, 0);
        for (const auto& p : cb.pushes)
            push += p.second;
        if (push.length2() < 1e-12f) break;
        pos += push;
    }

    btVector3 remaining = ToBt(displacement);
    const btVector3 wanted = remaining;
    for (int i = 0; i < kSlides; ++i) {
        btScalar dist = remaining.length();
        if (dist < 1e-6f) break;
        btVector3 dir = remaining / dist;
        btTransform from = at;
        from.setOrigin(pos);
        btTransform to = at;
        to.setOrigin(pos + remaining);
        SweepCollector cb(m, pos, remaining, dir, sweptTriggers);
        world.convexSweepTest(m.shape.get(), from, to, cb, 0);
        if (!cb.hit) {
            NoteCrossed(m, cb, 1);
            pos += remaining;
            break;
        }
        NoteCrossed(m, cb, cb.m_closestHitFraction);
        btScalar travel = std::max<btScalar>(0, cb.m_closestHitFraction * dist - skin);
        pos += dir * travel;
        btVector3 rest = dir * (dist - travel);
        btScalar into = rest.dot(cb.normal);
        if (into < 0) rest -= cb.normal * into;
        // Sliding never turns into walking back.
        if (rest.dot(wanted) <= 0) break;
        remaining = rest;
    }

    object.SetPosition(object.Position() + FromBt(pos - start));
    SyncBody(m);
}

}  // namespace vorla
