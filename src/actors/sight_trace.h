#pragma once
// Every catch and kill goes into the trace with what the seeker saw: its cone's apex and the
// hider's collider as it stood. Whoever checks that seekers never see through walls needs the
// seeker that actually looked, not a guess from who stood nearest.
#include "core/physics.h"

namespace vorla {

class RadarView;

enum class SightKind { Catch, Kill };

// `frightens`: a catch that starts the hider's fright, not one of those that follow it while
// the hider stays in sight.
void TraceSight(SightKind kind, const RadarView& radar, const Collider& hider,
                bool frightens = false);

}  // namespace vorla
