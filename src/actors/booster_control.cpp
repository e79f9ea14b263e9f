#include "actors/booster_control.h"

#include "core/engine.h"
#include "entity/match_trace.h"

namespace vorla {

namespace {

constexpr const char* kSpeed = "speed";
constexpr const char* kSpeedX2 = "speed_x2";
constexpr const char* kGhost = "ghost";

// A booster's time set anew; one that was still running ends first in the trace, so every
// start has its end.
void Restart(float& time, float value, const char* kind) {
    if (time > 0) TraceBooster(kind, false);
    time = value;
    if (value > 0) TraceBooster(kind, true);
}

void RunDown(float& time, float dt, const char* kind) {
    if (time <= 0) return;
    time -= dt;
    if (time <= 0) TraceBooster(kind, false);
}

}  // namespace

void BoosterControl::CollectSpeed() {
    Restart(SpeedTime, BoosterTime, kSpeed);
    Restart(SpeedX2Time, 0, kSpeedX2);
}

void BoosterControl::CollectSpeedX2() {
    Restart(SpeedTime, 0, kSpeed);
    Restart(SpeedX2Time, BoosterTime, kSpeedX2);
}

void BoosterControl::CollectGhost() {
    Restart(GhoostTime, BoosterTime, kGhost);
}

void BoosterControl::ForceCancleAllBooster() {
    Restart(SpeedTime, 0, kSpeed);
    Restart(SpeedX2Time, 0, kSpeedX2);
    Restart(GhoostTime, 0, kGhost);
}

void BoosterControl::Tick() {
    // Expiry is noticed by the owning character in its own Tick; nothing else happens here.
    float dt = Engine::Get().DeltaTime();
    RunDown(SpeedTime, dt, kSpeed);
    RunDown(SpeedX2Time, dt, kSpeedX2);
    RunDown(GhoostTime, dt, kGhost);
}

}  // namespace vorla
