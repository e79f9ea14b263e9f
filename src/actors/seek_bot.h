#pragma once
// The computer's seeker in hide mode. It patrols between random points of the navigation
// mesh, chases the nearest hider it knows of once one comes within its find range (walls do
// not hide a hider from that knowledge, only the ghost booster does), attacks when its cone
// shows a hider it can catch, and kills whoever the cone still shows at the attack's hit.
#include "actors/seeker.h"
#include "core/fields.h"
#include "core/ref.h"

namespace vorla {

class SeekBot : public Seeker {
public:
    static void Describe(Fields<SeekBot>& f) {
        BaseEntity::Describe(f);
        f.Add("FindRange", &SeekBot::FindRange);
        f.Add("RadarView", &SeekBot::RadarView);
    }

    float FindRange = 13;
    Ref<BaseEntity> eTarget;

    void OnChaseStart() override { chasingPlayer_ = false; }
    void OnChaseExecute() override;
    void OnChaseExit() override {}
    void OnMoveStart() override;
    void OnMoveExecute() override;
    void OnMoveExit() override {}
    void OnIdleStart() override;
    void OnIdleExecute() override;
    void OnIdleExit() override {}
    void InitEntity() override;

    void TakeDamage() override;
    void AttackFinish() override;

private:
    // The nearest registered hider not hidden from the radar, closer than 100; the earlier
    // one on a tie. Null when there is none.
    BaseEntity* FindEnemyNearest() const;
    // The chase is after the player's own hider; its alert has been raised.
    bool chasingPlayer_ = false;
};

}  // namespace vorla
