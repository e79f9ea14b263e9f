#pragma once
// The computer's hider. It wanders from one random point of the navigation mesh to the next,
// runs off once per leg when the seeker comes close, freezes in fright for two seconds when a
// seeker's cone catches it, and dies when the attack lands, leaving its body where it fell.
#include "actors/hider.h"
#include "core/fields.h"
#include "core/math.h"

namespace vorla {

class Collider;

class HideBot : public Hider {
public:
    static void Describe(Fields<HideBot>& f) { BaseEntity::Describe(f); }

    float IdleTime = 1;
    float StayEnemyTime = 0;
    bool IsEnableChangeTarget = false;

    void OnMoveStart() override;
    void OnMoveExecute() override;
    void OnMoveExit() override {}
    void OnIdleStart() override;
    void OnIdleExecute() override;
    void OnIdleExit() override {}
    void InitEntity() override;

    void OnTouchStay(Collider& other) override;
    void OnTouchEnd(Collider& other) override;

private:
    // A point of the mesh near the bot, at least 4 from the seeker when one of 30 draws is.
    Vec3 GetTargetExitPlayer();
    // A fresh wandering destination on the ground plane.
    Vec3 RandomWanderPoint();
};

}  // namespace vorla
