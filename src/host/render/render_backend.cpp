/*
 * Gives each live runtime mesh a steady slot and says when its data must be uploaded again.
 */
#include "host/render/render_backend.h"

namespace vorla::render {

RuntimeMeshSlots::Result RuntimeMeshSlots::Use(const std::shared_ptr<Mesh>& mesh) {
    size_t freeSlot = entries_.size();
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        // The address alone is not enough: a new mesh may be allocated where a dead one was, and
        // must upload.
        if (e.key == mesh.get() && !e.mesh.expired()) {
            const bool changed = e.fresh || e.version != mesh->Version();
            e.version = mesh->Version();
            e.fresh = false;
            return {i, changed};
        }
        if (e.mesh.expired() && freeSlot == entries_.size()) freeSlot = i;
    }
    if (freeSlot == entries_.size()) entries_.emplace_back();
    entries_[freeSlot] = {mesh, mesh.get(), mesh->Version(), false};
    return {freeSlot, true};
}

}  // namespace vorla::render
