/*
 * Runs an attack from sight to hit. CatchPass sets IsAttacking and starts the animation, whose
 * events come back through OnAnimationEvent to the subclass's TakeDamage and AttackFinish.
 * IsAttacking holds off further catches until AttackFinish in the subclass clears it.
 */
#include "actors/seeker.h"

#include "actors/actor_support.h"
#include "actors/sight_trace.h"
#include "audio/sound_manager.h"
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
    if (IsAttacking) return;
    std::vector<Collider*> seen = std::move(seen_);
    const bool caught = CatchSeen(RadarView.get(), seen);
    seen_ = std::move(seen);
    if (caught) {
        // Set before the call, so an Attack override already finds the attack running.
        IsAttacking = true;
        Attack();
    }
}

void Seeker::Attack() {
    if (SoundManager::instance != nullptr) SoundManager::instance->PlaySoundAttack();
    Trigger(*this, "IsAttack");
}

void Seeker::HitPass(bool (*lets)(const BaseEntity*)) {
    vorla::RadarView* radar = RadarView.get();
    if (radar == nullptr) return;
    std::vector<Collider*> seen = std::move(seen_);
    radar->GetSeenVictim(seen);
    for (Collider* c : seen) {
        BaseEntity* e = EntityOf(c);
        // `lets` sees the entity unchecked and is the last guard before the call on it, so it must
        // refuse null itself.
        if (!lets(e)) continue;
        TraceSight(SightKind::Kill, *radar, *c);
        e->OnTakenDamage();
    }
    seen_ = std::move(seen);
}

}  // namespace vorla
