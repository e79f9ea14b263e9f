/*
 * Turns a spawn point into one request to the game manager: the type picks seeker or hider and
 * sets the flag, true for the Control types and false for the Bot types, and the object's current
 * position goes with it. Without a game manager nothing spawns.
 */
#include "flow/spawner.h"

#include "core/scene_object.h"
#include "flow/game_manager.h"

namespace vorla {

void Spawner::OnSpawn() {
    GameManager* gm = GameManager::instance;
    if (gm == nullptr) return;
    Vec3 p = Object().Position();
    switch (m_SpawnerType) {
        case SpawnerType::SeekControl:
            gm->SpawnSeek(true, p);
            break;
        case SpawnerType::SeekBot:
            gm->SpawnSeek(false, p);
            break;
        case SpawnerType::HideControl:
            gm->SpawnHide(true, p);
            break;
        case SpawnerType::HideBot:
            gm->SpawnHide(false, p);
            break;
    }
}

}  // namespace vorla
