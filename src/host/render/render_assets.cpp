/*
 * Keeps meshes, materials and textures in vectors and hands out the new size as the handle's id,
 * so id 1 is element 0 and id 0 stands for none. Side maps lead from names to handles, and anchors
 * sit in a list searched by mesh and name.
 */
#include "host/render/render_assets.h"

namespace vorla::render {

MeshHandle RenderAssets::AddMesh(std::string name, models::MeshData mesh) {
    meshes_.push_back(std::move(mesh));
    MeshHandle h{static_cast<uint32_t>(meshes_.size())};
    // A repeated name now leads to the newest mesh, while the older handle still works. An unnamed
    // mesh is reachable by handle only.
    if (!name.empty()) mesh_names_[std::move(name)] = h;
    return h;
}

MeshHandle RenderAssets::FindMesh(std::string_view name) const {
    auto it = mesh_names_.find(name);
    return it == mesh_names_.end() ? MeshHandle{} : it->second;
}

const models::MeshData* RenderAssets::Mesh(MeshHandle h) const {
    if (h.id == 0 || h.id > meshes_.size()) return nullptr;
    // This points into the vector, which the next AddMesh may move, so hold on to the handle
    // instead.
    return &meshes_[h.id - 1];
}

void RenderAssets::AddAnchor(MeshHandle mesh, std::string name, Vec3 at, float scale) {
    anchors_.push_back({mesh, std::move(name), at, scale});
}

bool RenderAssets::FindAnchor(MeshHandle mesh, std::string_view name, Vec3& at,
                              float& scale) const {
    // When names repeat on a mesh the first anchor added wins, and a miss leaves `at` and `scale`
    // untouched.
    for (const Anchor& a : anchors_) {
        if (a.mesh == mesh && a.name == name) {
            at = a.at;
            scale = a.scale;
            return true;
        }
    }
    return false;
}

MaterialHandle RenderAssets::AddMaterial(std::string name, const MaterialDesc& desc) {
    materials_.push_back(desc);
    MaterialHandle h{static_cast<uint32_t>(materials_.size())};
    if (!name.empty()) material_names_[std::move(name)] = h;
    return h;
}

MaterialHandle RenderAssets::FindMaterial(std::string_view name) const {
    auto it = material_names_.find(name);
    return it == material_names_.end() ? MaterialHandle{} : it->second;
}

const MaterialDesc& RenderAssets::Material(MaterialHandle h) const {
    if (h.id == 0 || h.id > materials_.size()) return fallback_;
    return materials_[h.id - 1];
}

TextureHandle RenderAssets::AddTexture(TextureData texture) {
    textures_.push_back(std::move(texture));
    return TextureHandle{static_cast<uint32_t>(textures_.size())};
}

const TextureData* RenderAssets::Texture(TextureHandle h) const {
    if (h.id == 0 || h.id > textures_.size()) return nullptr;
    return &textures_[h.id - 1];
}

}  // namespace vorla::render
