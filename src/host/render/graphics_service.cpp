/*
 * Ties the scene to the back end: each frame the runtime's scene is walked into one reused list,
 * particles step from that list, and the back end draws both with the assets and the map grid.
 * Installing registers the service under two types and adds a render hook, which the destructor
 * leaves in place.
 */
#include "host/render/graphics_service.h"

#include "host/render/scene_walk.h"
#include "host/scene/runtime.h"

namespace vorla::render {

GraphicsService::GraphicsService(Runtime& runtime, std::unique_ptr<RenderBackend> backend)
    : runtime_(runtime), backend_(std::move(backend)) {
    // Sized for a busy map, so a running match never grows them.
    list_.draws.reserve(2048);
    list_.blobs.reserve(512);
    list_.bursts.reserve(64);
    list_.trails.reserve(64);
}

GraphicsService::~GraphicsService() {
    // Clears the entry only while it still points here, so a service registered later under the
    // same type survives.
    if (runtime_.FindService(typeid(Graphics)) == static_cast<Graphics*>(this))
        runtime_.AddService<Graphics>(nullptr);
    if (runtime_.FindService(typeid(GraphicsService)) == this)
        runtime_.AddService<GraphicsService>(nullptr);
}

MaterialHandle GraphicsService::CreateMaterial(const MaterialDesc& desc) {
    return assets_.AddMaterial("", desc);
}

MaterialHandle GraphicsService::DefineMaterial(std::string_view name, const MaterialDesc& desc) {
    return assets_.AddMaterial(std::string(name), desc);
}

MaterialHandle GraphicsService::FindMaterial(std::string_view name) const {
    return assets_.FindMaterial(name);
}

MeshHandle GraphicsService::FindMesh(std::string_view name) const {
    return assets_.FindMesh(name);
}

void GraphicsService::SetMapGrid(MapGrid grid) {
    grid_ = std::move(grid);
    // Raised even for an equal or empty grid; the back end gets this number with every frame and
    // can tell a new map by it.
    ++gridRevision_;
}

void GraphicsService::RenderFrame() {
    FillRenderList(runtime_, hunt_, list_);
    // Has to follow the fill, or particles would step from the previous frame's list.
    particles_.Step(list_);
    backend_->Draw({list_, assets_, grid_, gridRevision_, particles_.Instances()});
}

std::unique_ptr<GraphicsService> InstallGraphics(Runtime& runtime,
                                                 std::unique_ptr<RenderBackend> backend) {
    auto service = std::make_unique<GraphicsService>(runtime, std::move(backend));
    GraphicsService* raw = service.get();
    runtime.AddService<Graphics>(raw);
    runtime.AddService<GraphicsService>(raw);
    // The hook may outlive the service, so it tests the weak pointer before touching raw.
    runtime.hooks.Add(FramePhase::Render, [raw, alive = raw->Alive()] {
        if (!alive.expired()) raw->RenderFrame();
    });
    return service;
}

}  // namespace vorla::render
