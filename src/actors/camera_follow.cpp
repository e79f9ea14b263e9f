/*
 * Moves the camera each frame in one of two modes. At first it sits rigidly at the seeker's
 * position plus the starting offset. After ChangeOffsetRun it eases toward the controlled
 * character instead, while the offset itself eases toward offsetRun.
 */
#include "actors/camera_follow.h"

#include <algorithm>

#include "core/controls.h"
#include "core/engine.h"
#include "core/scene_object.h"
#include "flow/game_manager.h"
#include "flow/level_control.h"

namespace vorla {

CameraFollow* CameraFollow::instance = nullptr;

CameraFollow::~CameraFollow() {
    // A later camera may have taken over instance, and its pointer must survive this one's
    // destruction.
    if (instance == this) instance = nullptr;
}

void CameraFollow::OnCreate() {
    instance = this;
    offset = offsetStart;
    IsChangeOffset = false;
}

void CameraFollow::Tick() {
    GameManager* game = GameManager::instance;
    if (!IsChangeOffset) {
        if (game == nullptr) return;
        if (SceneObject* seeker = game->m_SeekCache.get())
            Object().SetPosition(seeker->Position() + offset);
        return;
    }
    // A player who asked for less motion gets a camera that jumps with the character.
    const bool snap = Engine::Get().Service<Controls>().ReducedMotion();
    // At 60 frames a second t is about 0.083; the clamp keeps frames over 0.2 s from overshooting.
    const float t = snap ? 1.0f : std::clamp(Engine::Get().DeltaTime() * 5.0f, 0.0f, 1.0f);
    if (SceneObject* character = game != nullptr ? game->GetEntityController() : nullptr) {
        Vec3 desired = character->Position() + offset;
        if (IsClampBottom && desired.z < MinBottomZ) desired.z = MinBottomZ;
        Object().SetPosition(Vec3::Lerp(Object().Position(), desired, t));
    }
    // Runs after the move, so a changed offset shows from the next frame.
    offset = Vec3::Lerp(offset, offsetRun, t);
}

void CameraFollow::ChangeOffsetRun() {
    IsChangeOffset = true;
    if (LevelControl* level = LevelControl::instance) {
        IsClampBottom = level->IsClampBottom;
        MinBottomZ = level->BottomZ;
    }
}

}  // namespace vorla
