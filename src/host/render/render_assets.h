#pragma once
// The meshes, materials and textures the renderer owns, behind the handles of core/graphics.h.
// Handles are 1-based positions, and nothing is ever removed, so a back end uploads what is
// new by looking past the count it uploaded last.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/graphics.h"
#include "host/models/mesh_data.h"

namespace vorla::render {

struct TextureData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class RenderAssets {
public:
    MeshHandle AddMesh(std::string name, models::MeshData mesh);
    MeshHandle FindMesh(std::string_view name) const;
    const models::MeshData* Mesh(MeshHandle h) const;
    // A named place on a mesh, such as where a head wears its hat.
    void AddAnchor(MeshHandle mesh, std::string name, Vec3 at, float scale);
    bool FindAnchor(MeshHandle mesh, std::string_view name, Vec3& at, float& scale) const;
    size_t MeshCount() const { return meshes_.size(); }

    MaterialHandle AddMaterial(std::string name, const MaterialDesc& desc);
    MaterialHandle FindMaterial(std::string_view name) const;
    // Unknown handles read as the default material, so a renderer without one still shows.
    const MaterialDesc& Material(MaterialHandle h) const;
    size_t MaterialCount() const { return materials_.size(); }

    TextureHandle AddTexture(TextureData texture);
    const TextureData* Texture(TextureHandle h) const;
    size_t TextureCount() const { return textures_.size(); }

private:
    std::vector<models::MeshData> meshes_;
    std::map<std::string, MeshHandle, std::less<>> mesh_names_;
    struct Anchor {
        MeshHandle mesh;
        std::string name;
        Vec3 at;
        float scale = 1;
    };
    std::vector<Anchor> anchors_;
    std::vector<MaterialDesc> materials_;
    std::map<std::string, MaterialHandle, std::less<>> material_names_;
    std::vector<TextureData> textures_;
    MaterialDesc fallback_;
};

}  // namespace vorla::render
