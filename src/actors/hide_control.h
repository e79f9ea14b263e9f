#pragma once
// The hider the player steers in hide mode. It walks where the "Movement" stick points as
// soon as the HUD shows the stick, countdown included (the hider's head start), trailing fog
// while it walks; it collects coins, keys, boxes and the three boosters; a seeker's catch
// freezes it in fright for two seconds, the seeker's hit kills it and starts the lose
// sequence, and a revive brings it back where it fell.
#include "actors/booster_control.h"
#include "actors/hider.h"
#include "core/fields.h"
#include "core/physics.h"
#include "core/ref.h"

namespace vorla {

class HideControl : public Hider {
public:
    static void Describe(Fields<HideControl>& f) { BaseEntity::Describe(f); }

    Ref<vorla::CharacterMover> CharacterMover;
    float SpeedRate = 1;
    Ref<BoosterControl> BoosterController;

    void Tick() override;
    void OnMoveStart() override;
    void OnMoveExecute() override;
    void OnMoveExit() override {}
    void OnIdleStart() override;
    void OnIdleExecute() override;
    void OnIdleExit() override {}
    void OnDeadStart() override;
    void InitEntity() override;
    void OnCatchByPlayer() override;
    void OnWin() override;

    // After the player accepted a revive: alive again, idle, where it fell.
    void OnRevive() override;

    void OnTouchBegin(Collider& other) override;

    // The fog behind a walking hider: whether it plays, which its effect follows.
    bool IsFogTrailPlaying() const { return fog_trail_playing_; }

private:
    void PlayFogTrail() { SetFogTrail(true); }
    void StopFogTrail() { SetFogTrail(false); }
    void SetFogTrail(bool on);
    void Steer();

    bool fog_trail_playing_ = false;
};

}  // namespace vorla
