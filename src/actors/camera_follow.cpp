#include "actors/camera_follow.h"

#include <algorithm>

#include "core/engine.h"
#include "core/scene_object.h"
#include "flow/game_manager.h"
#include "flow/level_control.h"

namespace vorla {

CameraFollow* CameraFollow::instance = nullptr;

CameraFollow::~CameraFollow() {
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
    const float t = std::clamp(Engine::Get().DeltaTime() * 5.0f, 0.0f, 1.0f);
    if (SceneObject* character = game != nullptr ? game->GetEntityController() : nullptr) {
        Vec3 desired = character->Position() + offset;
        if (IsClampBottom && desired.z < MinBottomZ) desired.z = MinBottomZ;
        Object().SetPosition(Vec3::Lerp(Object().Position(), desired, t));
    }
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
