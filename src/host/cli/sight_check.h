#pragma once
// How much of a hider a seeker could see from its cone's apex at the moment of a catch or a
// kill, with the walls and obstacles (layer "Default") in between. The hider's collider is
// tried across its whole width at the apex's height, not only at its centre, so a hider
// peeking round a corner counts as partly seen rather than as seen through the wall.
#include "core/math.h"
#include "core/physics.h"

namespace vorla {

enum class SightView {
    Clear,    // every line from the apex to the collider is free
    Partial,  // some are cut: a view round a corner
    Hidden,   // all are cut: the hider stood fully behind a wall
};

SightView ViewFromApex(Physics& physics, Vec3 apex, const Bounds& hider);

}  // namespace vorla
