#pragma once
// A mesh the game builds at run time (the vision cone's fan, for one) and a renderer draws
// later. Plain data: no GPU handles live here. The renderer compares `version` with what it
// last uploaded, so every setter bumps it and nothing else does.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/component.h"
#include "core/math.h"

namespace vorla {

class Mesh {
public:
    // The setters reuse the storage already there, so a mesh of fixed size allocates only the
    // first time it is filled.
    void SetVertices(std::span<const Vec3> v) {
        vertices_.assign(v.begin(), v.end());
        ++version_;
    }
    void SetUVs(std::span<const Vec2> uv) {
        uvs_.assign(uv.begin(), uv.end());
        ++version_;
    }
    // Three indices per triangle, into the vertices.
    void SetTriangles(std::span<const int> indices) {
        triangles_.assign(indices.begin(), indices.end());
        ++version_;
    }

    const std::vector<Vec3>& Vertices() const { return vertices_; }
    const std::vector<Vec2>& UVs() const { return uvs_; }
    const std::vector<int>& Triangles() const { return triangles_; }
    uint64_t Version() const { return version_; }

private:
    std::vector<Vec3> vertices_;
    std::vector<Vec2> uvs_;
    std::vector<int> triangles_;
    uint64_t version_ = 0;
};

// What an object's renderer draws: the mesh is shared with whoever builds it.
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;

    void SetMesh(std::shared_ptr<Mesh> m) { mesh = std::move(m); }
};

}  // namespace vorla
