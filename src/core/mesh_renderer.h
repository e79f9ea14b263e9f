#pragma once
// Draws one mesh on its scene object with one material. The mesh is either a handle the
// renderer owns (a model's part, a pickup) or, when that is empty, the runtime mesh of a
// MeshFilter on the same object (the vision cone's fan, rebuilt in place). A model is a tree
// of such renderers, one per part, each on the object of the bone it hangs on.
#include <cstdint>
#include <string>

#include "core/component.h"
#include "core/fields.h"
#include "core/graphics.h"
#include "core/math.h"

namespace vorla {

// How the hunt view treats a renderer.
enum class ConeRole : uint8_t {
    None,
    PlayerCone,  // the player's seeker's cone: the lit part of the hunt view
    BotCone,     // a seeker bot's cone: drawn in hide mode, left out of the hunt view
};

enum class HuntVisibility : uint8_t {
    Always,
    InsideCone,  // drawn in the hunt view only while inside the player's cone (the hiders)
};

// Motion the renderer adds on its own, so pickups need no component ticking for their looks.
enum class IdleMotion : uint8_t {
    None,
    BobSpin,  // floats up and down and turns about its up axis
    Pulse,    // breathes in size and glow (teleport pads)
};

class MeshRenderer : public Component {
public:
    MeshHandle mesh;
    MaterialHandle material;
    // Multiplied into the material's colour, so one material serves many skins.
    Color tint = Color::White();
    // A soft dark disc on the floor under the object, of this radius; 0 for none.
    float blobShadow = 0;
    ConeRole cone = ConeRole::None;
    HuntVisibility hunt = HuntVisibility::Always;
    IdleMotion motion = IdleMotion::None;

    void SetMesh(MeshHandle m) { mesh = m; }
    void SetSharedMaterial(MaterialHandle m) { material = m; }

    // Content names the mesh and material; they are looked up when the renderer is created.
    // Unknown names leave the handle empty, with an error line naming the object.
    std::string meshName;
    std::string materialName;
    std::string coneName;    // "", "Player" or "Bot"
    std::string motionName;  // "", "BobSpin" or "Pulse"
    void OnCreate() override;

    static void Describe(Fields<MeshRenderer>& f) {
        f.Add("Mesh", &MeshRenderer::meshName);
        f.Add("Material", &MeshRenderer::materialName);
        f.Add("Tint", &MeshRenderer::tint);
        f.Add("BlobShadow", &MeshRenderer::blobShadow);
        f.Add("Cone", &MeshRenderer::coneName);
        f.Add("HiddenOutsideCone", &MeshRenderer::hiddenOutsideCone);
        f.Add("Motion", &MeshRenderer::motionName);
    }

private:
    bool hiddenOutsideCone = false;
};

}  // namespace vorla
