#pragma once
// What happens in a match, written to the trace for tests, the balancing tools and whoever
// debugs a match (docs/trace.md); catches and kills, which the seekers' cones see, are in
// actors/sight_trace.h. Each call costs nothing when no one reads the kind.
#include <string_view>

#include "core/math.h"

namespace vorla {

class SceneObject;

// The player's hider died, or came back for a video.
void TraceDeath(const SceneObject& hider);
void TraceRevive(const SceneObject& hider);
void TracePickup(const SceneObject& pickup, const SceneObject& who);
// `kind`: speed, speed_x2 or ghost.
void TraceBooster(std::string_view kind, bool started);
void TraceTeleport(const SceneObject& who, Vec3 from, Vec3 to);
// `side`: seek or hide; `clock`: the match's timer in seconds.
void TraceMatchStart(int map, std::string_view side, float clock);
void TraceMatchEnd(int map, std::string_view side, bool won, bool reviveOffered, float clock);

}  // namespace vorla
