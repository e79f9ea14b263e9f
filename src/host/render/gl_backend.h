#pragma once
// The OpenGL back end: toon-lit meshes drawn instanced (one draw per mesh and material),
// the map's walls and crates as one draw per kind, a floor with its baked shade, blob
// shadows, the cones' light, particles, and 4x MSAA on GPUs. Needs a current
// GL 3.3 core (or ES 3.0) context for its whole life.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/render/render_backend.h"

namespace vorla::render {

struct GlStats {
    int drawCalls = 0;
    int instances = 0;
    int runtimeUploads = 0;
};

class GlBackend final : public RenderBackend {
public:
    // Multisampling: 4 samples on a GPU, none on a software rasteriser, unless asked.
    static constexpr int kAutoSamples = -1;
    // Null, with the reason in `error`, when the shaders do not build on this context.
    static std::unique_ptr<GlBackend> Create(std::string* error = nullptr,
                                             int samples = kAutoSamples);
    ~GlBackend() override;

    // Where frames go: a framebuffer (0 for the window) of that size in pixels.
    void SetTarget(uint32_t framebuffer, int width, int height);
    // What the target is cleared to; pictures of a single model clear to see-through.
    void SetClearColor(Color color) { clear_ = color; }
    void Draw(const FrameInput& frame) override;
    const GlStats& LastFrame() const { return stats_; }
    // The view-projection the last frame was drawn with, for tests that project points.
    const Mat4& ViewProjection() const { return viewProjection_; }
    int Samples() const { return samples_; }
    // Builds every shader variant now instead of on first use; false, with the first
    // compiler message in `error`, when one does not build on this context.
    bool BuildAllVariants(std::string* error);

    struct Impl;

private:
    GlBackend();
    // The mesh program of a shader variant, built on first use; null if it does not build.
    const void* Variant(int key);
    std::unique_ptr<Impl> impl_;
    GlStats stats_;
    Mat4 viewProjection_;
    int samples_ = 0;
    std::optional<Color> clear_;
};

// The projection of a view for a target size. Windows narrower than a phone held upright
// widen the angle, so that what the reference view shows across is never cut off.
Mat4 ViewProjectionFor(const ViewItem& view, int width, int height);

}  // namespace vorla::render
