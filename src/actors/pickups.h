#pragma once
// The pickups both player characters collect the same way: coins, keys and the two speed
// boosters. Each collected pickup shows the collect effect where it lay and is removed.
#include "actors/booster_control.h"
#include "core/scene_object.h"

namespace vorla {

inline constexpr float kSpeedBoosterRate = 1.3f;
inline constexpr float kSpeedX2BoosterRate = 1.6f;

// A collected pickup shows its effect first, then its sound plays and the gain lands, and
// only then is it removed: whatever reacts to the effect still finds the pickup in place.
// This shows the effect and plays the sound; `who` took it.
void ShowCollectEffect(const SceneObject& pickup, const SceneObject& who);
// Shows the collect effect at the pickup and removes it, for a pickup that gives nothing.
void TakePickup(SceneObject& pickup, const SceneObject& who);

// Collects a coin, key or speed booster: false, with nothing changed, for any other tag.
// `speedRate` is set by the speed boosters.
bool CollectSharedPickup(SceneObject& pickup, const SceneObject& who, BoosterControl* booster,
                         float& speedRate);

}  // namespace vorla
