#include "actors/ghost_skin.h"

#include "core/engine.h"

namespace vorla {

void GhostSkin::OnCreate() {
    const Graphics& graphics = Engine::Get().Service<Graphics>();
    default_ = graphics.FindMaterial(DefaultMat);
    ghost_ = graphics.FindMaterial(GhostMat);
}

void GhostSkin::Wear(MaterialHandle material) {
    // An unknown material name leaves the renderers as they are rather than blank.
    if (!material) return;
    for (const auto* list : {&SkinMeshs, &DecorMeshs}) {
        for (const Ref<MeshRenderer>& r : *list) {
            if (MeshRenderer* renderer = r.get()) renderer->SetSharedMaterial(material);
        }
    }
}

}  // namespace vorla
