#pragma once
// The back end of headless runs: draws nothing, remembers what the last frame submitted and
// how often each runtime mesh would have been uploaded, so tests can ask.
#include <vector>

#include "host/render/render_backend.h"

namespace vorla::render {

class NullBackend final : public RenderBackend {
public:
    struct Submission {
        const SceneObject* object = nullptr;
        MeshHandle mesh;
        const Mesh* runtimeMesh = nullptr;
        MaterialHandle material;
    };

    void Draw(const FrameInput& frame) override;

    const std::vector<Submission>& Submitted() const { return submitted_; }
    // The last frame's submissions of one object; empty when it was not drawn.
    std::vector<Submission> SubmittedBy(const SceneObject* object) const;
    int64_t Frames() const { return frames_; }
    int64_t RuntimeUploads() const { return uploads_; }
    size_t Blobs() const { return blobs_; }
    size_t Particles() const { return particles_; }
    bool Hunt() const { return hunt_; }

private:
    std::vector<Submission> submitted_;
    RuntimeMeshSlots slots_;
    int64_t frames_ = 0;
    int64_t uploads_ = 0;
    size_t blobs_ = 0;
    size_t particles_ = 0;
    bool hunt_ = false;
};

}  // namespace vorla::render
