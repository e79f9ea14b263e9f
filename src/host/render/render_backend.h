#pragma once
// Where a frame's render list goes: the OpenGL back end in a window or offscreen, the null
// back end in headless runs and tests.
#include "host/render/map_grid.h"
#include "host/render/particles.h"
#include "host/render/render_assets.h"
#include "host/render/render_list.h"

namespace vorla::render {

// The direction toward the sun: behind the camera's left shoulder, so shadows fall ahead and
// to the right, where a player looking down at the map expects them.
inline constexpr Vec3 kTowardSun{-0.45f, 1.0f, -0.55f};

// Everything a back end may read while it draws a frame.
struct FrameInput {
    const RenderList& list;
    const RenderAssets& assets;
    const MapGrid& grid;
    uint64_t gridRevision = 0;  // changes whenever a new map grid is set
    const std::vector<ParticleInstance>& particles;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void Draw(const FrameInput& frame) = 0;
};

// Remembers which version of each runtime mesh a back end has, so the cone's fan goes to the
// GPU only in frames in which it was rebuilt. A slot stays with its mesh until the mesh dies.
class RuntimeMeshSlots {
public:
    struct Result {
        size_t slot = 0;
        bool upload = false;
    };
    Result Use(const std::shared_ptr<Mesh>& mesh);

private:
    struct Entry {
        std::weak_ptr<Mesh> mesh;
        const Mesh* key = nullptr;
        uint64_t version = 0;
        bool fresh = true;
    };
    std::vector<Entry> entries_;
};

}  // namespace vorla::render
