/*
 * Sends a player-tagged entity from an enabled pad to the position of its paired pad.
 */
#include "actors/teleport.h"

#include "core/physics.h"
#include "core/scene_object.h"
#include "entity/base_entity.h"

namespace vorla {

void Teleport::OnTouchBegin(Collider& other) {
    if (other.Object().tag != "Player" || !IsEnableTele) return;
    Teleport* target = Target.get();
    if (target == nullptr) return;  // an unpaired pad is a content mistake; do nothing
    // Both pads go inert before the move, since arriving may touch the target at once.
    IsEnableTele = false;
    target->IsEnableTele = false;
    if (auto* entity = other.Object().GetComponent<BaseEntity>()) {
        entity->OnTeleport(target->Object().Position());
    }
}

void Teleport::OnTouchEnd(Collider& other) {
    if (other.Object().tag == "Player") IsEnableTele = true;
}

}  // namespace vorla
