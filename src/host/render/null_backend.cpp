/*
 * Records what a frame submits instead of drawing it: the submission list and the sizes are
 * replaced on each Draw, while the frame and upload counters keep adding up.
 */
#include "host/render/null_backend.h"

namespace vorla::render {

void NullBackend::Draw(const FrameInput& frame) {
    ++frames_;
    submitted_.clear();
    for (const DrawItem& d : frame.list.draws) {
        Submission s{d.object, d.mesh, nullptr, d.material};
        if (d.runtimeMesh != nullptr) {
            s.runtimeMesh = d.runtimeMesh->get();
            // Asked once per draw item, so the count follows what the slots report as due.
            if (slots_.Use(*d.runtimeMesh).upload) ++uploads_;
        }
        submitted_.push_back(s);
    }
    blobs_ = frame.list.blobs.size();
    particles_ = frame.particles.size();
    hunt_ = frame.list.hunt;
}

std::vector<NullBackend::Submission> NullBackend::SubmittedBy(const SceneObject* object) const {
    std::vector<Submission> out;
    for (const auto& s : submitted_) {
        if (s.object == object) out.push_back(s);
    }
    return out;
}

}  // namespace vorla::render
