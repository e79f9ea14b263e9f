#pragma once
// What the two hiders share: a seeker's catch freezes a living hider in fright for two
// seconds, the seeker's hit kills it once, and its death takes it off the match's registry
// with a splash of blood. Each hider adds its own walking and its own way of dying.
#include "entity/base_entity.h"

namespace vorla {

class Hider : public BaseEntity {
public:
    bool IsScare = false;
    float ScareTime = 1;

    // A caught hider is not caught again, so its fright ends two seconds after the first
    // catch; the dead are not caught at all, or the fright would walk the body off.
    void OnCatchByPlayer() override;
    void OnScareStart() override;
    void OnScareExecute() override;
    void OnScareExit() override;
    // A second hit on the body would splash blood and fall down a second time.
    void OnTakenDamage() override;
    void OnDeadStart() override;
};

}  // namespace vorla
