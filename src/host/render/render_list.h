#pragma once
// One frame's worth of what to draw, as plain data with no GPU state: the scene fills it by
// walking the active objects' renderers, a back end draws it. Its vectors keep their storage
// from frame to frame, so a running match fills it without allocating.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/graphics.h"
#include "core/mesh.h"
#include "core/mesh_renderer.h"
#include "host/render/mat4.h"

namespace vorla {
class SceneObject;
class ParticleEffect;
}  // namespace vorla

namespace vorla::render {

struct DrawItem {
    const SceneObject* object = nullptr;
    MeshHandle mesh;
    // Set instead of `mesh` for a runtime mesh (the cone's); points at the filter's own pointer.
    const std::shared_ptr<Mesh>* runtimeMesh = nullptr;
    MaterialHandle material;
    Mat4 world;
    Color tint = Color::White();
    IdleMotion motion = IdleMotion::None;
    float phase = 0;  // spreads idle motions so pickups do not bob in step
    ConeRole cone = ConeRole::None;
};

struct BlobItem {
    Vec3 position;
    float radius = 0;
};

struct BurstItem {
    const ParticleEffect* source = nullptr;
    Vec3 position;
};

struct TrailItem {
    const ParticleEffect* source = nullptr;
    Vec3 position;
};

struct ViewItem {
    bool valid = false;
    Vec3 position;
    Quat rotation;
    float fieldOfView = 50;
    float nearClip = 0.3f;
    float farClip = 200;
};

// The player's cone in world space, on the floor: the apex then the far points in order.
struct ConeShape {
    bool valid = false;
    int count = 0;
    std::array<Vec2, 16> xz{};
};

struct RenderList {
    ViewItem view;
    std::vector<DrawItem> draws;
    std::vector<BlobItem> blobs;
    std::vector<BurstItem> bursts;
    std::vector<TrailItem> trails;
    bool hunt = false;
    ConeShape playerCone;
    double time = 0;
    float dt = 0;

    void Clear() {
        view = {};
        draws.clear();
        blobs.clear();
        bursts.clear();
        trails.clear();
        hunt = false;
        playerCone = {};
    }
};

// Whether a floor point lies inside the fan (apex first, then the far points in order).
bool InsideCone(const ConeShape& cone, Vec2 xz);

}  // namespace vorla::render
