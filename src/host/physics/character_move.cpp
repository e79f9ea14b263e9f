// The character mover: sweep the capsule along the displacement, stop a skin short of the
// first solid collider, and slide the rest along it. One sweep covers the whole way, so no
// displacement is long enough to pass through a wall, whatever the frame time.
#include <algorithm>
#include <cmath>

#include "host/physics/world.h"

namespace vorla {

namespace {

constexpr int kSlides = 4;
constexpr int kDepenetrations = 4;
// A surface the capsule moves along or away from, give or take Bullet's rounding, does not
// stop it: without this a mover touching a wall would stick to it.
constexpr btScalar kParallel = -1e-3f;
constexpr btScalar kPenetration = -1e-4f;

bool Blocks(const Body& b, const SceneObject& self) {
    return !b.params.trigger && !IsWithin(b.collider->Object(), self);
}

// `triggers` is the world's, reused from sweep to sweep.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
    SweepCollector(const Body& m, const btVector3& d, std::vector<std::pair<btScalar, Body*>>& t)
        : self(m), dir(d), triggers(t) {
        triggers.clear();
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return b != nullptr && b != &self &&
               !IsWithin(b->collider->Object(), self.collider->Object());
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
    bool hit = false;
    btVector3 normal{0, 0, 0};
    std::vector<std::pair<btScalar, Body*>>& triggers;
};

// How far to push the capsule out of the solid colliders it overlaps; `pushes` is the world's,
// reused from test to test.
struct PenetrationCollector : btCollisionWorld::ContactResultCallback {
    PenetrationCollector(const Body& m, std::vector<std::pair<const Body*, btVector3>>& p)
        : self(m), pushes(p) {
        pushes.clear();
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return b != nullptr && b != &self && Blocks(*b, self.collider->Object());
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
        PenetrationCollector cb(m, movePushes);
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
        SweepCollector cb(m, dir, sweptTriggers);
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
