#pragma once
// The three booster timers of the player's character: speed, double speed and ghost. The
// character fills a timer when it collects a booster and reads it back; the HUD shows the
// fractions left.
#include "core/component.h"
#include "core/fields.h"

namespace vorla {

class BoosterControl : public Component {
public:
    static void Describe(Fields<BoosterControl>& f) {
        f.Add("BoosterTime", &BoosterControl::BoosterTime);
    }

    float BoosterTime = 6;
    float SpeedTime = 0;
    float SpeedX2Time = 0;
    float GhoostTime = 0;

    // The two speed boosters exclude each other; the ghost runs on its own.
    void CollectSpeed();
    void CollectSpeedX2();
    void CollectGhost();
    bool IsOffBoosterSpeed() const { return SpeedTime <= 0; }
    bool IsOffBoosterSpeedX2() const { return SpeedX2Time <= 0; }
    bool IsOffBoosterGhoost() const { return GhoostTime <= 0; }
    // From 1 right after collecting down to 0; may end a little below 0.
    float GetSpeedProcess() const { return SpeedTime / BoosterTime; }
    float GetSpeedX2Process() const { return SpeedX2Time / BoosterTime; }
    float GetGhostProcess() const { return GhoostTime / BoosterTime; }
    void ForceCancleAllBooster();

    void Tick() override;
};

}  // namespace vorla
