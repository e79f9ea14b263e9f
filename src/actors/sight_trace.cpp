/*
 * Turns one sighting into a trace record named catch or kill, holding both sides' names and
 * positions and the hider's collider bounds. Nothing is gathered unless the trace wants that name.
 */
#include "actors/sight_trace.h"

#include "actors/radar_view.h"
#include "core/engine.h"
#include "core/scene_object.h"
#include "core/trace.h"

namespace vorla {

namespace {

TraceValue::Position At(Vec3 v) {
    return {v.x, v.y, v.z};
}

}  // namespace

void TraceSight(SightKind kind, const RadarView& radar, const Collider& hider, bool frightens) {
    const char* name = kind == SightKind::Catch ? "catch" : "kill";
    Trace& trace = Engine::Get().GetTrace();
    if (!trace.Wants(name)) return;
    const SceneObject& cone = radar.Object();
    // The cone normally hangs under its seeker; a cone without a parent is recorded as the seeker
    // itself.
    const SceneObject& seeker = cone.Parent() != nullptr ? *cone.Parent() : cone;
    const SceneObject& prey = hider.Object();
    const Bounds bounds = hider.GetBounds();
    TraceFields fields = {{"apex", At(cone.Position())},
                          {"bounds", TraceValue::Box{At(bounds.center), At(bounds.extents)}},
                          {"hider", prey.name},
                          {"hider_at", At(prey.Position())},
                          {"seeker", seeker.name},
                          {"seeker_at", At(seeker.Position())}};
    // Without a Player tag on either side the field is left out.
    if (seeker.tag == "Player") fields.Set("player", "seeker");
    if (prey.tag == "Player") fields.Set("player", "hider");
    if (frightens) fields.Set("frightens", true);
    trace.Emit(name, fields);
}

}  // namespace vorla
