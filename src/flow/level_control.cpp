/*
 * Holds a map's spawn points and turns the chosen side into actors. OnCreate collects the points
 * and spawns from all but the seeker bots' ones, so both possible player actors can stand on the
 * map before a side is chosen. OnDefaultMode, reached directly or through the two change methods,
 * retypes the other side's player point as a bot, spawns the bots now needed and then starts the
 * match in GameManager.
 */
#include "flow/level_control.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/engine.h"
#include "flow/game_manager.h"
#include "flow/spawner.h"

namespace vorla {

LevelControl* LevelControl::instance = nullptr;

// For 6 hiders, seeking gives 6 * 10 - 5 = 55 seconds and hiding 6 * 5 = 30.
int LevelControl::FixedTime(::vorla::ControlType side, int targetKill) {
    // Worked out wide and clamped: a content file may hold any int.
    int64_t t =
        side == ::vorla::ControlType::Seek ? int64_t{targetKill} * 10 - 5 : int64_t{targetKill} * 5;
    t = std::clamp<int64_t>(t, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return static_cast<int>(t);
}

LevelControl::~LevelControl() {
    if (instance == this) instance = nullptr;
}

void LevelControl::OnCreate() {
    instance = this;
    OnDefaultSpawn();
    if (IsFixTime) LevelTime = FixedTime(ControlType, TargetKill);
}

int LevelControl::GetLevelTime() {
    // Worked out again because the side may have changed since OnCreate.
    if (IsFixTime) LevelTime = FixedTime(ControlType, TargetKill);
    return LevelTime;
}

void LevelControl::OnDefaultSpawn() {
    spawners.clear();
    Engine::Get().FindFirstMatching(
        [this](Component& c) {
            if (auto* s = dynamic_cast<Spawner*>(&c)) spawners.emplace_back(s);
            return false;
        },
        /*includeInactive=*/false);
    // A spawn runs the new actor's code, which may look at the list; walk a copy.
    auto points = spawners;
    for (const auto& s : points) {
        if (s && s->m_SpawnerType != SpawnerType::SeekBot) s->OnSpawn();
    }
}

void LevelControl::OnDefaultMode() {
    if (IsFixTime) LevelTime = FixedTime(ControlType, TargetKill);
    auto points = spawners;
    if (ControlType == ::vorla::ControlType::Seek) {
        for (const auto& s : points) {
            if (!s || s->m_SpawnerType != SpawnerType::HideControl) continue;
            s->m_SpawnerType = SpawnerType::HideBot;
            s->OnSpawn();
        }
    } else {
        for (const auto& s : points) {
            if (s && s->m_SpawnerType == SpawnerType::SeekControl) {
                s->m_SpawnerType = SpawnerType::SeekBot;
            }
        }
        // Runs after the retyping, so the former player point spawns along with the map's own
        // seeker bots.
        for (const auto& s : points) {
            if (s && s->m_SpawnerType == SpawnerType::SeekBot) s->OnSpawn();
        }
    }
    if (GameManager::instance != nullptr) GameManager::instance->StartGame();
}

void LevelControl::OnChangeSeekMode() {
    ControlType = ::vorla::ControlType::Seek;
    OnDefaultMode();
}

void LevelControl::OnChangeHideMode() {
    ControlType = ::vorla::ControlType::Hide;
    OnDefaultMode();
}

}  // namespace vorla
