#pragma once
// The ghost booster's look: every part of the hider turns to the ghost material while the
// booster runs, and back to its normal one when it ends.
#include <string>
#include <vector>

#include "core/component.h"
#include "core/fields.h"
#include "core/graphics.h"
#include "core/mesh_renderer.h"
#include "core/ref.h"

namespace vorla {

class GhostSkin : public Component {
public:
    std::vector<Ref<MeshRenderer>> SkinMeshs;
    std::vector<Ref<MeshRenderer>> DecorMeshs;
    // Material names, looked up when the hider is created.
    std::string DefaultMat;
    std::string GhostMat;

    static void Describe(Fields<GhostSkin>& f) {
        f.Add("SkinMeshs", &GhostSkin::SkinMeshs);
        f.Add("DecorMeshs", &GhostSkin::DecorMeshs);
        f.Add("DefaultMat", &GhostSkin::DefaultMat);
        f.Add("GhostMat", &GhostSkin::GhostMat);
    }

    void OnCreate() override;
    void OnActivated() override { DisActive(); }
    void Active() { Wear(ghost_); }
    void DisActive() { Wear(default_); }

private:
    void Wear(MaterialHandle material);

    MaterialHandle default_;
    MaterialHandle ghost_;
};

}  // namespace vorla
