#pragma once
// Closed-form screens for the character mover's Bullet tests. Most of a walk's tests are against
// colliders the capsule stands on or passes at a distance, which Bullet's general convex tests
// answer with nothing after a few thousand instructions each. A collider a screen clears is one
// the Bullet test could not report anything of that changes the move; the screens keep a margin
// far above Bullet's rounding, so every case near the line is still Bullet's to decide.
#include <btBulletCollisionCommon.h>

#include "core/physics.h"

namespace vorla {

// The mover pushes out of a collider only when the contact test reports it this deep.
inline constexpr btScalar kMoverPenetration = -1e-4f;
// A hit whose normal leans less than this against the way does not stop the mover.
inline constexpr btScalar kMoverParallel = -1e-3f;

// Bullet's contact test of the capsule against `other` reports nothing as deep as
// kMoverPenetration: the two are further apart than half that depth.
bool ContactClears(const WorldShape& capsule, const WorldShape& other);

// A box round everything the capsule covers on its way, a little larger.
WorldShape SweptBox(const WorldShape& capsule, const btVector3& way);

// Bullet's sweep of the capsule along `way` against a collider shaped `other` (its collision
// shape) reports no hit: nothing comes near the swept box.
bool SweepClearsByDistance(const WorldShape& swept, const WorldShape& other);

// The capsule walks on top of a level box (`frame`, `box`) all its way, over the part of the
// top face whose nearest point in the box is straight below: any hit Bullet's sweep finds there
// has the box's up for its normal, which the mover slides along.
bool WalksOn(const btTransform& frame, const btBoxShape& box, const WorldShape& capsule,
             const btVector3& way);

}  // namespace vorla
