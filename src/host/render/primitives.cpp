/*
 * Generates coloured triangle meshes for simple shapes. Flat faces go through Quad, and curved
 * ones through Surface, which samples a function giving a position and normal at each grid point.
 * Both add to a mesh and offset their indices by the vertices already there, which lets one shape
 * be built from several calls. Append joins finished meshes in the same way.
 */
#include "host/render/primitives.h"

#include <cmath>

namespace vorla::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Corners come in order around the edge, and the face is split along the line from a to c. Each
// quad has four vertices of its own, so neighbouring faces share no normals and edges stay sharp.
void Quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Color col) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (Vec3 p : {a, b, c, d})
        m.vertices.push_back({p, n, col});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.indices.push_back(base + i);
}

// A grid of rings x segments vertices from a surface function, closed around its segments.
template <class F>
void Surface(MeshData& m, int rings, int segments, Color col, F point) {
    // The function receives v along the rings and u along the segments, both from 0 to 1. Rings
    // and segments must be at least 1, as both are divided by.
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        // One extra column repeats the first position at u = 1, so 20 segments make 21 vertices
        // per ring and no index has to wrap around.
        for (int s = 0; s <= segments; ++s) {
            Vec3 p;
            Vec3 n;
            point(static_cast<float>(r) / static_cast<float>(rings),
                  static_cast<float>(s) / static_cast<float>(segments), p, n);
            m.vertices.push_back({p, n, col});
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            const uint32_t i = base + r * row + s;
            // Two triangles per grid cell, sharing the diagonal from i + 1 to i + row.
            for (uint32_t k : {i, i + row, i + 1, i + 1, i + row, i + row + 1})
                m.indices.push_back(k);
        }
    }
}

}  // namespace

MeshData BoxMesh(Vec3 size, Color col, float bevel) {
    MeshData m;
    const Vec3 h = size * 0.5f;
    // Capped at 90% of the smallest half size, so the inset faces never shrink to nothing. For
    // size (1, 1, 0.2) and bevel 0.2 the cap gives 0.09, leaving i.z at 0.01.
    const float b = std::fmin(bevel, std::fmin(h.x, std::fmin(h.y, h.z)) * 0.9f);
    const Vec3 i = h - Vec3(b, b, b);
    // Six faces inset by the bevel, then the chamfer strips along the twelve edges and the
    // eight corner triangles, each with its own slanted normal.
    Quad(m, {-i.x, h.y, -i.z}, {-i.x, h.y, i.z}, {i.x, h.y, i.z}, {i.x, h.y, -i.z}, {0, 1, 0}, col);
    Quad(m, {-i.x, -h.y, -i.z}, {i.x, -h.y, -i.z}, {i.x, -h.y, i.z}, {-i.x, -h.y, i.z}, {0, -1, 0},
         col);
    Quad(m, {h.x, -i.y, -i.z}, {h.x, i.y, -i.z}, {h.x, i.y, i.z}, {h.x, -i.y, i.z}, {1, 0, 0}, col);
    Quad(m, {-h.x, -i.y, -i.z}, {-h.x, -i.y, i.z}, {-h.x, i.y, i.z}, {-h.x, i.y, -i.z}, {-1, 0, 0},
         col);
    Quad(m, {-i.x, -i.y, h.z}, {i.x, -i.y, h.z}, {i.x, i.y, h.z}, {-i.x, i.y, h.z}, {0, 0, 1}, col);
    Quad(m, {-i.x, -i.y, -h.z}, {-i.x, i.y, -h.z}, {i.x, i.y, -h.z}, {i.x, -i.y, -h.z}, {0, 0, -1},
         col);
    // Without a bevel the six faces already meet, and the strips and corners would have no area.
    if (b <= 0) return m;
    // Each strip normal has two equal components, and this value gives it length 1.
    const float s = 0.70710678f;
    for (float sx : {-1.0f, 1.0f}) {
        for (float sy : {-1.0f, 1.0f}) {
            // Edges along z.
            Quad(m, {sx * h.x, sy * i.y, -i.z}, {sx * i.x, sy * h.y, -i.z},
                 {sx * i.x, sy * h.y, i.z}, {sx * h.x, sy * i.y, i.z}, {sx * s, sy * s, 0}, col);
        }
        for (float sz : {-1.0f, 1.0f}) {
            // Edges along y.
            Quad(m, {sx * h.x, -i.y, sz * i.z}, {sx * h.x, i.y, sz * i.z},
                 {sx * i.x, i.y, sz * h.z}, {sx * i.x, -i.y, sz * h.z}, {sx * s, 0, sz * s}, col);
        }
    }
    for (float sy : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) {
            // Edges along x.
            Quad(m, {-i.x, sy * h.y, sz * i.z}, {i.x, sy * h.y, sz * i.z},
                 {i.x, sy * i.y, sz * h.z}, {-i.x, sy * i.y, sz * h.z}, {0, sy * s, sz * s}, col);
        }
    }
    // The same for the corners, where three components are equal.
    const float c = 0.57735027f;
    for (float sx : {-1.0f, 1.0f}) {
        for (float sy : {-1.0f, 1.0f}) {
            for (float sz : {-1.0f, 1.0f}) {
                // Every corner triangle joins the three inset faces that meet there, one point on
                // each, with vertices of its own for its flat normal.
                const auto base = static_cast<uint32_t>(m.vertices.size());
                const Vec3 n(sx * c, sy * c, sz * c);
                m.vertices.push_back({{sx * h.x, sy * i.y, sz * i.z}, n, col});
                m.vertices.push_back({{sx * i.x, sy * h.y, sz * i.z}, n, col});
                m.vertices.push_back({{sx * i.x, sy * i.y, sz * h.z}, n, col});
                for (uint32_t k : {0u, 1u, 2u})
                    m.indices.push_back(base + k);
            }
        }
    }
    return m;
}

MeshData SphereMesh(float radius, Color col, int rings, int segments) {
    MeshData m;
    Surface(m, rings, segments, col, [&](float v, float u, Vec3& p, Vec3& n) {
        // Runs from the top pole at 0 to the bottom pole at pi. The first and last rings each
        // collapse to a point, so half of the triangles touching a pole have no area.
        const float theta = v * kPi;
        const float phi = u * 2 * kPi;
        n = Vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        p = n * radius;
    });
    return m;
}

MeshData CapsuleMesh(float radius, float halfHeight, Color col, int segments) {
    MeshData m;
    // Rings per cap. Segments must be at least 2, or this becomes 0 and the angles below divide by
    // it.
    const int half = segments / 2;
    // One ring set: the top cap's rings, then the bottom cap's, joined by the side band.
    Surface(m, half * 2 + 1, segments, col, [&](float v, float u, Vec3& p, Vec3& n) {
        const int rings = half * 2 + 1;
        // Recovers the ring number from v; rounding is needed because the float product can land
        // just under the whole number.
        const int r = static_cast<int>(std::lround(v * static_cast<float>(rings)));
        const bool top = r <= half;
        // With 16 segments, half is 8: rings 0 to 8 go from the pole to the equator, and rings 9
        // to 17 from the equator to the other pole. Rings 8 and 9 share an angle but sit at
        // opposite heights, which makes the straight side.
        const float theta = top ? static_cast<float>(r) / static_cast<float>(half) * kPi * 0.5f
                                : kPi * 0.5f + static_cast<float>(r - half - 1) /
                                                   static_cast<float>(half) * kPi * 0.5f;
        const float phi = u * 2 * kPi;
        n = Vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        p = n * radius + Vec3(0, top ? halfHeight : -halfHeight, 0);
    });
    return m;
}

MeshData CylinderMesh(float radius, float height, Color col, int segments) {
    MeshData m;
    Surface(m, 1, segments, col, [&](float v, float u, Vec3& p, Vec3& n) {
        const float phi = u * 2 * kPi;
        n = Vec3(std::cos(phi), 0, std::sin(phi));
        // Stands on y = 0 and rises to height, unlike the box, sphere and capsule, which are
        // centred on the origin.
        p = n * radius + Vec3(0, v * height, 0);
    });
    // The caps repeat the rim vertices, as their normals point down or up while the side's point
    // outward.
    for (float y : {0.0f, height}) {
        const auto centre = static_cast<uint32_t>(m.vertices.size());
        // Tells the two caps apart by y, so the height has to be above 0.
        const Vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
        m.vertices.push_back({{0, y, 0}, n, col});
        for (int s = 0; s <= segments; ++s) {
            const float phi = static_cast<float>(s) / static_cast<float>(segments) * 2 * kPi;
            m.vertices.push_back({{std::cos(phi) * radius, y, std::sin(phi) * radius}, n, col});
        }
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            m.indices.push_back(centre);
            m.indices.push_back(centre + 1 + s);
            // Stays in range because the rim repeats its first point: the last s reaches centre +
            // segments + 1, the last vertex added.
            m.indices.push_back(centre + 2 + s);
        }
    }
    return m;
}

MeshData TorusMesh(float radius, float tube, Color col, int segments, int sides) {
    MeshData m;
    Surface(m, sides, segments, col, [&](float v, float u, Vec3& p, Vec3& n) {
        const float a = u * 2 * kPi;
        const float b = v * 2 * kPi;
        // Points from the torus centre to the middle of the tube, in the horizontal plane; b then
        // turns around the tube. Radius 1 and tube 0.25 give a ring reaching from 0.75 to 1.25.
        const Vec3 ring(std::cos(a), 0, std::sin(a));
        n = ring * std::cos(b) + Vec3(0, std::sin(b), 0);
        p = ring * radius + n * tube;
    });
    return m;
}

MeshData QuadMesh(float halfWidth, float halfDepth, Color col) {
    MeshData m;
    // Lies flat at y = 0 with its normal up.
    Quad(m, {-halfWidth, 0, -halfDepth}, {-halfWidth, 0, halfDepth}, {halfWidth, 0, halfDepth},
         {halfWidth, 0, -halfDepth}, {0, 1, 0}, col);
    return m;
}

void Append(MeshData& into, const MeshData& part, Vec3 offset, Quat rotation) {
    // Read before any vertex is added, or the part's indices would point too far. The two meshes
    // must be different objects, since growing a vector while looping over it breaks the loop.
    const auto base = static_cast<uint32_t>(into.vertices.size());
    // Positions are turned first and then moved; normals are just turned, as an offset would spoil
    // their direction.
    for (const auto& v : part.vertices)
        into.vertices.push_back({rotation * v.position + offset, rotation * v.normal, v.color});
    for (uint32_t i : part.indices)
        into.indices.push_back(base + i);
}

}  // namespace vorla::render
