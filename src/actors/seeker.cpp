#include "actors/seeker.h"

#include "actors/actor_support.h"
#include "core/scene_object.h"

namespace vorla {

void Seeker::OnStopMove() {
    SetRadarActive(false);
    BaseEntity::OnStopMove();
}

void Seeker::OnAnimationEvent(std::string_view event) {
    if (event == "TakeDamage") {
        TakeDamage();
    } else if (event == "AttackFinish") {
        AttackFinish();
    }
}

void Seeker::SetRadarActive(bool active) {
    if (vorla::RadarView* radar = RadarView.get()) radar->Object().SetActive(active);
}

void Seeker::CatchPass() {
    if (!IsAttacking && CatchSeen(RadarView.get())) {
        IsAttacking = true;
        Attack();
    }
}

void Seeker::Attack() {
    Trigger(*this, "IsAttack");
}

BaseEntity* Seeker::SeenEntity(Collider* c) {
    return EntityOf(c);
}

}  // namespace vorla
