#pragma once
// What the game sees of the renderer: handles to meshes, materials and textures that the
// renderer owns, the material descriptions it can draw, and the service that hands them out.
// Everything here is plain data; the host decides how (or whether) it reaches a GPU.
#include <cstdint>
#include <string_view>

#include "core/math.h"

namespace vorla {

// Handles are small ids; 0 is "none". They stay valid for the whole run.
struct MeshHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(MeshHandle, MeshHandle) = default;
};
struct MaterialHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(MaterialHandle, MaterialHandle) = default;
};
struct TextureHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(TextureHandle, TextureHandle) = default;
};

enum class Shading : uint8_t {
    Toon,   // banded sun light plus sky and ground ambient
    Unlit,  // the colour as it is: effects, the cone's light
};

enum class Blend : uint8_t {
    Opaque,
    Alpha,     // uses the alpha of the base colour (and of the texture)
    Additive,  // glows: light added over what is behind
};

struct MaterialDesc {
    Color baseColor = Color::White();
    // Multiply the base colour by the mesh's vertex colours (the models paint their parts so).
    bool vertexColors = false;
    TextureHandle texture;
    Shading shading = Shading::Toon;
    Blend blend = Blend::Opaque;
    // A bright edge where the surface turns away from the eye; 0 switches it off.
    Color rimColor = Color::White();
    float rim = 0.35f;
    // A dark ink line where the surface turns away from the eye, so characters read as
    // shapes on a busy floor; 0 for none, 1 for a full line.
    float outline = 0;
    // Light the surface gives off on its own, as a share of its colour.
    float glow = 0;
    // The cone's soft floor light: fades towards the far edge and the sides of its fan.
    bool coneLight = false;

    // The ghost booster's look: see-through, with a bright rim so the shape still reads.
    static MaterialDesc Ghost(Color tint) {
        MaterialDesc m;
        m.baseColor = Color(tint.r, tint.g, tint.b, 0.35f);
        m.vertexColors = true;
        m.blend = Blend::Alpha;
        m.rimColor = Color(0.75f, 0.95f, 1.0f, 1.0f);
        m.rim = 1.6f;
        m.glow = 0.25f;
        return m;
    }
};

class Graphics {
public:
    virtual ~Graphics() = default;

    // Materials: made from a description, or found by the name content gave them.
    virtual MaterialHandle CreateMaterial(const MaterialDesc& desc) = 0;
    virtual MaterialHandle DefineMaterial(std::string_view name, const MaterialDesc& desc) = 0;
    virtual MaterialHandle FindMaterial(std::string_view name) const = 0;
    // A mesh the host built or loaded (a model's part, a pickup), by its name; none if unknown.
    virtual MeshHandle FindMesh(std::string_view name) const = 0;
    // A named place on a mesh (where a head wears its hat), relative to the mesh's origin,
    // with the size that fits there. False when the mesh has no such place.
    virtual bool FindAnchor(MeshHandle /*mesh*/, std::string_view /*name*/, Vec3& /*at*/,
                            float& /*scale*/) const {
        return false;
    }

    // The hunt view of seek mode: the world outside the player's cone is dimmed and the
    // renderers marked as hidden outside it are not drawn. Off shows the whole map.
    virtual void SetHuntView(bool on) = 0;
    virtual bool HuntView() const = 0;
};

}  // namespace vorla
