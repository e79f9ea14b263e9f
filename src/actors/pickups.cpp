/*
 * Turns a touched pickup into its effect, sound and gain, then destroys it. CollectSharedPickup
 * handles four tags and returns false for others, so the caller can try its own; both it and
 * TakePickup go through ShowCollectEffect for the trace, effect and sound.
 */
#include "actors/pickups.h"

#include "audio/sound_manager.h"
#include "core/engine.h"
#include "core/pool.h"
#include "entity/match_trace.h"
#include "progress/game_data.h"

namespace vorla {

void ShowCollectEffect(const SceneObject& pickup, const SceneObject& who) {
    TracePickup(pickup, who);
    Engine::Get().Service<ObjectPools>().Spawn("Effect", "CoinCollect", pickup.Position(), Quat());
    // Coins chime; every other pickup, keys included, plays the booster sound.
    if (SoundManager* sound = SoundManager::instance) {
        if (pickup.tag == "Coin") {
            sound->PlaySoundCollectCoin();
        } else {
            sound->PlaySoundCollectBooster();
        }
    }
}

void TakePickup(SceneObject& pickup, const SceneObject& who) {
    ShowCollectEffect(pickup, who);
    Engine::Get().Destroy(&pickup);
}

bool CollectSharedPickup(SceneObject& pickup, const SceneObject& who, BoosterControl* booster,
                         float& speedRate) {
    const std::string& tag = pickup.tag;
    if (tag != "Booster_Speed" && tag != "Booster_SpeedX2" && tag != "Coin" && tag != "Key") {
        return false;
    }
    ShowCollectEffect(pickup, who);
    if (tag == "Booster_Speed") {
        if (booster != nullptr) booster->CollectSpeed();
        // The rate is replaced, not multiplied: at 1.6, this pickup brings it down to 1.3. It is
        // set even when booster is null.
        speedRate = kSpeedBoosterRate;
    } else if (tag == "Booster_SpeedX2") {
        if (booster != nullptr) booster->CollectSpeedX2();
        speedRate = kSpeedX2BoosterRate;
    } else if (tag == "Coin") {
        if (GameData::instance != nullptr) GameData::instance->AddGold(1);
    } else if (tag == "Key") {
        if (GameData::instance != nullptr) GameData::instance->IncreaseBoxKey();
    }
    // Destroyed last, since tag refers into the pickup and the branches above still read it.
    Engine::Get().Destroy(&pickup);
    return true;
}

}  // namespace vorla
