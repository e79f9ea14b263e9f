/*
 * Turns the object each tick by its rate times the frame's time, in degrees.
 */
#include "actors/rotator.h"

#include "core/engine.h"
#include "core/scene_object.h"

namespace vorla {

void Rotator::Tick() {
    const float degrees = rotationSpeed * Engine::Get().DeltaTime();
    Object().SetLocalRotation(Object().LocalRotation() * Quat::AngleAxis(degrees, Vec3::Down()));
}

}  // namespace vorla
