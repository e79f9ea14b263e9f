#pragma once
// The seeker the player steers in seek mode. It walks where the "Movement" stick points,
// carries its vision cone in front of it, attacks as soon as the cone shows a hider it can
// catch, and kills whoever is still in the cone at the attack's hit moment. On the way it
// picks up coins, keys and the two speed boosters.
#include <string_view>

#include "actors/booster_control.h"
#include "actors/radar_view.h"
#include "core/animation.h"
#include "core/fields.h"
#include "core/physics.h"
#include "core/ref.h"
#include "entity/base_entity.h"

namespace vorla {

class SeekControl : public BaseEntity, public AnimationEventHandler {
public:
    static void Describe(Fields<SeekControl>& f) {
        BaseEntity::Describe(f);
        f.Add("OffsetY", &SeekControl::OffsetY);
        f.Add("RadarView", &SeekControl::RadarView);
    }

    Ref<vorla::CharacterMover> CharacterMover;
    float OffsetY = 0;
    Ref<vorla::RadarView> RadarView;
    bool IsAttacking = false;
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
    void OnStopMove() override;
    void OnWin() override;
    void OnLose() override;

    // Raised by the attack animation: its hit moment, and its end.
    void TakeDamage();
    void AttackFinish();
    void OnAnimationEvent(std::string_view event) override;

    void OnTouchBegin(Collider& other) override;

private:
    void Attack();
    void SetRadarActive(bool active);
    void Steer();
    void CatchPass();
    // Every living hider the cone shows now is hit.
    void HitPass();
};

}  // namespace vorla
