#pragma once
// The renderer behind core's Graphics: owns the assets and the back end, fills the render
// list from the scene each frame and hands it over. One install call puts it into a runtime;
// headless runs install it with the null back end, so the game always finds the service.
#include <memory>

#include "core/graphics.h"
#include "host/render/map_grid.h"
#include "host/render/particles.h"
#include "host/render/render_assets.h"
#include "host/render/render_backend.h"
#include "host/render/render_list.h"

namespace vorla {
class Runtime;
}

namespace vorla::render {

class GraphicsService final : public Graphics {
public:
    GraphicsService(Runtime& runtime, std::unique_ptr<RenderBackend> backend);
    // Takes itself out of the runtime: the service lookups read empty and the render step
    // does nothing, so a runtime that outlives its renderer still runs headless.
    ~GraphicsService() override;
    GraphicsService(const GraphicsService&) = delete;
    GraphicsService& operator=(const GraphicsService&) = delete;

    MaterialHandle CreateMaterial(const MaterialDesc& desc) override;
    MaterialHandle DefineMaterial(std::string_view name, const MaterialDesc& desc) override;
    MaterialHandle FindMaterial(std::string_view name) const override;
    MeshHandle FindMesh(std::string_view name) const override;
    bool FindAnchor(MeshHandle mesh, std::string_view name, Vec3& at, float& scale) const override {
        return assets_.FindAnchor(mesh, name, at, scale);
    }
    void SetHuntView(bool on) override { hunt_ = on; }
    bool HuntView() const override { return hunt_; }

    RenderAssets& Assets() { return assets_; }
    ParticleSystem& Particles() { return particles_; }
    // The map's cells: walls and crates are drawn from it and the floor's shade is baked
    // once, here, not per frame.
    void SetMapGrid(MapGrid grid);
    const MapGrid& Grid() const { return grid_; }
    uint64_t GridRevision() const { return gridRevision_; }
    void ClearMapGrid() { SetMapGrid({}); }

    // Walks the scene and draws one frame.
    void RenderFrame();
    const RenderList& List() const { return list_; }
    RenderBackend& Backend() { return *backend_; }

    // Read by the render step so it can tell whether the service still exists.
    std::weak_ptr<const bool> Alive() const { return alive_; }

private:
    Runtime& runtime_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    std::unique_ptr<RenderBackend> backend_;
    RenderAssets assets_;
    ParticleSystem particles_;
    RenderList list_;
    MapGrid grid_;
    uint64_t gridRevision_ = 0;
    bool hunt_ = false;
};

// Publishes the service and draws in the frame's render step.
std::unique_ptr<GraphicsService> InstallGraphics(Runtime& runtime,
                                                 std::unique_ptr<RenderBackend> backend);

}  // namespace vorla::render
