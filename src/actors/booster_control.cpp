#include "actors/booster_control.h"

#include "core/engine.h"

namespace vorla {

void BoosterControl::CollectSpeed() {
    SpeedTime = BoosterTime;
    SpeedX2Time = 0;
}

void BoosterControl::CollectSpeedX2() {
    SpeedTime = 0;
    SpeedX2Time = BoosterTime;
}

void BoosterControl::CollectGhost() {
    GhoostTime = BoosterTime;
}

void BoosterControl::ForceCancleAllBooster() {
    SpeedTime = 0;
    SpeedX2Time = 0;
    GhoostTime = 0;
}

void BoosterControl::Tick() {
    // Expiry is noticed by the owning character in its own Tick; nothing happens here.
    float dt = Engine::Get().DeltaTime();
    if (SpeedTime > 0) SpeedTime -= dt;
    if (SpeedX2Time > 0) SpeedX2Time -= dt;
    if (GhoostTime > 0) GhoostTime -= dt;
}

}  // namespace vorla
