#pragma once
// Triangle meshes as the model builder makes them and the renderer uploads them: plain data,
// no GPU handles. A model is a set of parts, each hanging on one bone, so the animation
// poses parts whole and the renderer draws a part with its bone's transform.
#include <cstdint>
#include <string>
#include <vector>

#include "core/math.h"

namespace vorla::models {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Color color;
};

struct MeshData {
    std::vector<Vertex> vertices;
    // Three indices per triangle, counter-clockwise seen from outside.
    std::vector<uint32_t> indices;
};

}  // namespace vorla::models
