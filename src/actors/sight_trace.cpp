#include "actors/sight_trace.h"

#include "actors/radar_view.h"
#include "core/engine.h"
#include "core/scene_object.h"
#include "core/trace.h"

namespace vorla {

namespace {

nlohmann::json Point(Vec3 v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

}  // namespace

void TraceSight(SightKind kind, const RadarView& radar, const Collider& hider) {
    const char* name = kind == SightKind::Catch ? "catch" : "kill";
    Trace& trace = Engine::Get().GetTrace();
    if (!trace.Wants(name)) return;
    const SceneObject& cone = radar.Object();
    const SceneObject* seeker = cone.Parent() != nullptr ? cone.Parent() : &cone;
    const Bounds bounds = hider.GetBounds();
    trace.Emit(name,
               {{"apex", Point(cone.Position())},
                {"bounds", {{"center", Point(bounds.center)}, {"extents", Point(bounds.extents)}}},
                {"hider", hider.Object().name},
                {"seeker", seeker->name}});
}

}  // namespace vorla
