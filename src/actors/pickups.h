#pragma once
// The pickups both player characters collect the same way: coins, keys and the two speed
// boosters. Each collected pickup shows the collect effect where it lay and is removed.
#include "actors/booster_control.h"
#include "core/scene_object.h"

namespace vorla {

inline constexpr float kSpeedBoosterRate = 1.3f;
inline constexpr float kSpeedX2BoosterRate = 1.6f;

// Shows the collect effect at the pickup and removes it; `who` took it.
void TakePickup(SceneObject& pickup, const SceneObject& who);

// Collects a coin, key or speed booster: false, with nothing changed, for any other tag.
// `speedRate` is set by the speed boosters.
bool CollectSharedPickup(SceneObject& pickup, const SceneObject& who, BoosterControl* booster,
                         float& speedRate);

}  // namespace vorla
