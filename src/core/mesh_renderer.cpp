#include "core/mesh_renderer.h"

#include "core/engine.h"
#include "core/scene_object.h"

namespace vorla {

void MeshRenderer::OnCreate() {
    if (hiddenOutsideCone) hunt = HuntVisibility::InsideCone;
    if (coneName == "Player") cone = ConeRole::PlayerCone;
    if (coneName == "Bot") cone = ConeRole::BotCone;
    if (motionName == "BobSpin") motion = IdleMotion::BobSpin;
    if (motionName == "Pulse") motion = IdleMotion::Pulse;
    if (meshName.empty() && materialName.empty()) return;
    // Names are looked up only where a renderer draws them; without one nothing is missing.
    Graphics* graphics = Engine::Exists() ? Engine::Get().Installed<Graphics>() : nullptr;
    if (graphics == nullptr) return;
    // A mesh handed over before creation (a skin dressing its model) wins over the default.
    if (!meshName.empty() && !mesh) {
        mesh = graphics->FindMesh(meshName);
        if (!mesh) LogError(Object().name + ": MeshRenderer: no mesh named " + meshName);
    }
    if (!materialName.empty()) {
        material = graphics->FindMaterial(materialName);
        if (!material)
            LogError(Object().name + ": MeshRenderer: no material named " + materialName);
    }
}

}  // namespace vorla
