#include "flow/match_outlets.h"

#include "actors/camera_follow.h"
#include "actors/hide_skin.h"
#include "core/scene_object.h"

namespace vorla {

void MatchOutlets::ChangeOffsetRun() {
    if (CameraFollow::instance != nullptr) CameraFollow::instance->ChangeOffsetRun();
}

void MatchOutlets::LoadSkinPref(SceneObject& hider) {
    if (HideSkin* skin = hider.GetComponent<HideSkin>()) skin->LoadSkinPref();
}

MatchOutlets& MatchOutlets::Current() {
    static MatchOutlets defaults;
    return instance != nullptr ? *instance : defaults;
}

}  // namespace vorla
