#pragma once
// The seeker the player steers in seek mode. It walks where the "Movement" stick points,
// carries its vision cone in front of it, attacks as soon as the cone shows a hider it can
// catch, and kills whoever is still in the cone at the attack's hit moment. On the way it
// picks up coins, keys and the two speed boosters.
#include "actors/booster_control.h"
#include "actors/seeker.h"
#include "core/fields.h"
#include "core/physics.h"
#include "core/ref.h"

namespace vorla {

class SeekControl : public Seeker {
public:
    static void Describe(Fields<SeekControl>& f) {
        BaseEntity::Describe(f);
        f.Add("OffsetY", &SeekControl::OffsetY);
        f.Add("RadarView", &SeekControl::RadarView);
    }

    Ref<vorla::CharacterMover> CharacterMover;
    float OffsetY = 0;
    bool IsTakingDamage = false;
    float SpeedRate = 1;
    Ref<BoosterControl> BoosterController;

    void Tick() override;
    void OnMoveStart() override;
    void OnMoveExecute() override;
    void OnMoveExit() override {}
    void OnIdleStart() override;
    void OnIdleExecute() override;
    void OnIdleExit() override {}
    void InitEntity() override;
    void OnWin() override;
    void OnLose() override;

    void TakeDamage() override;
    void AttackFinish() override;

    void OnTouchBegin(Collider& other) override;

private:
    void Attack() override;
    void Steer();
    // Every living hider the cone shows now is hit; ghosts are not spared.
    void HitLiving();
};

}  // namespace vorla
