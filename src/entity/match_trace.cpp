/*
 * Turns match events into trace records: each public function names a kind, asks the engine's
 * trace whether that kind is wanted and, if so, emits one record of named fields. Wanting is the
 * shared gate, and the fields are built only behind it. Nothing here keeps state, so the calls
 * need no set order.
 */
#include "entity/match_trace.h"

#include <cmath>

#include "core/engine.h"
#include "core/scene_object.h"
#include "core/trace.h"

namespace vorla {

namespace {

// Millimetres are plenty to follow a match, and keep lines short and stable to read.
double Rounded(float v) {
    // Widening to double first matters: 12.3456f gives the double nearest to 12.346, while a float
    // result would show stray digits once printed at double precision.
    return std::round(static_cast<double>(v) * 1000.0) / 1000.0;
}

TraceValue At(Vec3 p) {
    return TraceValue::Position{p.x, p.y, p.z};
}

Trace* Wanting(std::string_view kind) {
    Trace& trace = Engine::Get().GetTrace();
    return trace.Wants(kind) ? &trace : nullptr;
}

void PlayerHider(std::string_view kind, const SceneObject& hider) {
    if (Trace* trace = Wanting(kind))
        trace->Emit(kind, {{"hider", hider.name}, {"at", At(hider.Position())}});
}

}  // namespace

void TraceDeath(const SceneObject& hider) {
    PlayerHider("death", hider);
}

void TraceRevive(const SceneObject& hider) {
    PlayerHider("revive", hider);
}

void TracePickup(const SceneObject& pickup, const SceneObject& who) {
    if (Trace* trace = Wanting("pickup")) {
        trace->Emit("pickup",
                    {{"tag", pickup.tag}, {"at", At(pickup.Position())}, {"who", who.name}});
    }
}

void TraceBooster(std::string_view kind, bool started) {
    if (Trace* trace = Wanting("booster"))
        trace->Emit("booster", {{"booster", kind}, {"state", started ? "start" : "end"}});
}

void TraceTeleport(const SceneObject& who, Vec3 from, Vec3 to) {
    if (Trace* trace = Wanting("teleport"))
        trace->Emit("teleport", {{"who", who.name}, {"from", At(from)}, {"to", At(to)}});
}

void TraceMatchStart(int map, std::string_view side, float clock) {
    if (Trace* trace = Wanting("match")) {
        trace->Emit("match",
                    {{"event", "start"}, {"map", map}, {"side", side}, {"clock", Rounded(clock)}});
    }
}

void TraceMatchEnd(int map, std::string_view side, bool won, bool reviveOffered, float clock) {
    if (Trace* trace = Wanting("match")) {
        TraceFields fields = {{"event", "end"},
                              {"map", map},
                              {"side", side},
                              {"result", won ? "win" : "lose"},
                              {"clock", Rounded(clock)}};
        // The field appears only when true, so an end record without it means no revive was
        // offered. A hider who dies, revives and then survives yields two end records: a loss with
        // this field and later a win.
        if (reviveOffered) fields.Set("revive_offered", true);
        trace->Emit("match", fields);
    }
}

}  // namespace vorla
