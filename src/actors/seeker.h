#pragma once
// What the two seekers share: the vision cone that is on while the seeker moves and off when
// the match lets go of it, the catch pass that starts an attack as soon as the cone shows a
// hider it may catch, the hit pass at the attack's hit moment, and the attack animation's
// events. Each seeker keeps its own steering rules and whom its hit spares.
#include <string_view>
#include <vector>

#include "actors/radar_view.h"
#include "core/animation.h"
#include "core/ref.h"
#include "entity/base_entity.h"

namespace vorla {

class Seeker : public BaseEntity, public AnimationEventHandler {
public:
    Seeker() { seen_.reserve(16); }

    Ref<vorla::RadarView> RadarView;
    bool IsAttacking = false;

    void OnStopMove() override;

    // Raised by the attack animation: its hit moment, and its end.
    virtual void TakeDamage() = 0;
    virtual void AttackFinish() = 0;
    void OnAnimationEvent(std::string_view event) override;

protected:
    void SetRadarActive(bool active);
    // Catches every hider the cone shows that may be caught and, when it caught any and no
    // attack runs yet, attacks.
    void CatchPass();
    virtual void Attack();
    // Hits every hider the cone shows now that `lets` lets through.
    void HitPass(bool (*lets)(const BaseEntity*));

private:
    // What the cone shows, kept so that looking every frame does not allocate. A pass takes it
    // for its loop and gives it back, so a pass set off from inside one gets a list of its own.
    std::vector<Collider*> seen_;
};

}  // namespace vorla
