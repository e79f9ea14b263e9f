#pragma once
// Exact touch tests of an oriented query box, or any placed collider, against a placed
// collider, for the narrow phase of box queries and trigger contacts: a vision cone asks for box
// checks every frame, and a general convex-convex test per pair costs far more than these closed
// forms. No Bullet types here, so the tests and benchmarks can hold them against Bullet from
// outside.
#include "core/math.h"
#include "core/physics.h"

namespace vorla {

// Does the oriented query box touch the placed shape, i.e. is the distance between them at
// most `touch` (they overlap, or their surfaces are within `touch` of each other)?
//
// Sphere and capsule: exact, up to rounding in double. Box: the separating axis test over the
// 15 axes (face normals and edge pairs), touching when no axis shows a gap above `touch`; a
// gap between two corners or a corner and an edge then counts as up to sqrt(3) times its
// projection, so boxes nearly corner to corner may be called touching up to sqrt(3) * touch
// apart. Half extents and radii of zero are fine (flat boxes, points, segments); a rotation is
// read as its normalised form, the zero quaternion as none. Any non-finite input, and a
// `touch` that puts the reach of a sphere or capsule below zero, gives false.
bool BoxTouches(Vec3 boxCenter, Vec3 boxHalfExtents, Quat boxRotation, const WorldShape& shape,
                float touch);

// Do two placed shapes touch, as above? A box on either side goes to BoxTouches; spheres and
// capsules are segments with a radius (a sphere's of length zero), exact up to rounding.
bool ShapesTouch(const WorldShape& a, const WorldShape& b, float touch);

}  // namespace vorla
