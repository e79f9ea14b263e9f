#pragma once
// Small pieces several actors share: whether the match runs, catching what the cone sees,
// animator triggers and a hider's death, the player characters' walk by the "Movement" stick
// and their pose at the end, and the end of a speed boost.
#include <vector>

#include "actors/booster_control.h"
#include "core/math.h"
#include "core/physics.h"
#include "entity/base_entity.h"

namespace vorla {

class RadarView;

// A match exists and its game is running.
bool MatchRuns();

// The actor of a collider, or null: a collider on the hiders' layer with no actor behind it
// is a content slip, which the seekers leave alone rather than fall over it.
BaseEntity* EntityOf(Collider* c);
// An actor a seeker may catch or hit: there, alive and not hidden from the cone.
bool Catchable(const BaseEntity* e);
// Catches every hider the cone sees that may be caught; true when it caught any. `seen` is
// the caller's list for what the cone sees.
bool CatchSeen(RadarView* radar, std::vector<Collider*>& seen);

// Sets a trigger of the actor's animator, when it has one.
void Trigger(BaseEntity& e, const char* name);
// A hider that died leaves the match's registry and splashes blood where it fell.
void LeaveMatchDead(BaseEntity& e);

// The "Movement" stick as a unit direction on the ground; zero while it rests.
Vec3 StickDirection();
// The stick's direction is too small to walk by.
bool StickRests(Vec3 direction);
// Marks the character moving, walks it one frame along the unit `direction` at its speed
// times `speedRate` and turns it toward where it walks.
void WalkAlong(BaseEntity& e, CharacterMover* mover, Vec3 direction, float speedRate);

// The player character's win and lose poses face the camera.
Quat FacingCamera();

// Neither speed booster runs any more (without booster timers, none can).
bool SpeedBoostOver(const BoosterControl* booster);

}  // namespace vorla
