#pragma once
// What the physics tests hold our closed forms against: a plain Bullet collision world with
// nothing of ours in it, and the shapes our colliders are described by.
#include <btBulletCollisionCommon.h>

#include "host/physics/world.h"

namespace vorla::testing {

struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
};

inline WorldShape BoxShape(Vec3 position, Vec3 halfExtents, Quat rotation = {}) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.position = position;
    s.rotation = rotation;
    s.halfExtents = halfExtents;
    return s;
}
inline WorldShape SphereShape(Vec3 position, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.position = position;
    s.radius = radius;
    return s;
}
inline WorldShape CapsuleShape(Vec3 position, float radius, float halfSegment, Quat rotation = {}) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.position = position;
    s.rotation = rotation;
    s.radius = radius;
    s.halfSegment = halfSegment;
    return s;
}

}  // namespace vorla::testing
