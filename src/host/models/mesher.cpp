/*
 * Turns a part's distance field into a triangle mesh and thins meshes out. MeshPart chooses a cell
 * size, samples the field at the grid points of blocks near the surface, places one vertex in each
 * sampled cell the surface crosses and joins four such vertices around a crossed grid edge. These
 * stages hand over through arrays indexed by Grid, where NaN means a point was not sampled and -1
 * that a cell has no vertex, so they must run in this order. SimplifyMesh is a separate step on a
 * finished mesh and needs nothing from the field.
 */
#include "host/models/mesher.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <meshoptimizer.h>

#include "host/models/field.h"

namespace vorla::models {
namespace {

constexpr int kMinCells = 8;
constexpr int kMaxCells = 64;
// Cells per side of the blocks that are culled whole when the surface is far from them.
constexpr int kBlock = 4;

// Points outnumber cells by one along each axis, hence the two strides: with nx = 4, Point steps 5
// per row and Cell 4. An index from one must not be used on an array sized for the other.
struct Grid {
    Vec3 origin;
    float h = 0;
    int nx = 0, ny = 0, nz = 0;  // cells

    int Point(int i, int j, int k) const { return (k * (ny + 1) + j) * (nx + 1) + i; }
    int Cell(int i, int j, int k) const { return (k * ny + j) * nx + i; }
    Vec3 At(int i, int j, int k) const { return origin + Vec3(i * h, j * h, k * h); }
};

bool Overlaps(const Shape& s, Vec3 lo, Vec3 hi, float pad) {
    return s.lo.x - pad <= hi.x && s.hi.x + pad >= lo.x && s.lo.y - pad <= hi.y &&
           s.hi.y + pad >= lo.y && s.lo.z - pad <= hi.z && s.hi.z + pad >= lo.z;
}

}  // namespace

// Returns the cell size really used, which may differ from cell. The part needs at least one shape
// that is not a cut, since only those give the bounds.
float MeshPart(const PartDesc& part, float cell, MeshData& out) {
    out.vertices.clear();
    out.indices.clear();
    const PartField field(part);

    float maxBlend = part.blend;
    float largest = 0;  // the largest single shape, not the pair a mirror makes
    float thinnest = 1e9f;
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i < part.shapes.size(); ++i) {
        const Shape& s = part.shapes[i];
        maxBlend = std::max(maxBlend, field.Blend(static_cast<int>(i)));
        if (s.cut) continue;
        largest = std::max({largest, s.hi.x - s.lo.x, s.hi.y - s.lo.y, s.hi.z - s.lo.z});
        thinnest = std::min(thinnest, s.thin);
        lo = {std::min(lo.x, s.lo.x), std::min(lo.y, s.lo.y), std::min(lo.z, s.lo.z)};
        hi = {std::max(hi.x, s.hi.x), std::max(hi.y, s.hi.y), std::max(hi.z, s.hi.z)};
    }
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    float h = cell;
    // A largest shape of 0.4 at cell 0.1 would get 4 cells; h becomes 0.05 to give it 8.
    if (largest / h < kMinCells) h = largest / kMinCells;
    // Two cells through the thinnest shape, or a brim or a band comes out torn.
    h = std::min(h, thinnest / 2);
    // Comes last, so on a large part the cell limit wins over the detail asked for above. The
    // padding is added later, so the grid itself can end up somewhat over 64 cells.
    if (extent / h > kMaxCells) h = extent / kMaxCells;
    // Blending can swell a seam a little past the shapes' boxes; two cells of air beyond that
    // keep the surface off the grid's border, which is what closes the mesh.
    const float pad = maxBlend * 0.25f + 2 * h;
    lo -= Vec3(pad, pad, pad);
    hi += Vec3(pad, pad, pad);

    Grid g;
    g.origin = lo;
    g.h = h;
    g.nx = static_cast<int>(std::ceil((hi.x - lo.x) / h));
    g.ny = static_cast<int>(std::ceil((hi.y - lo.y) / h));
    g.nz = static_cast<int>(std::ceil((hi.z - lo.z) / h));

    std::vector<float> value(static_cast<size_t>(g.nx + 1) * (g.ny + 1) * (g.nz + 1), NAN);
    std::vector<int> vertexOf(static_cast<size_t>(g.nx) * g.ny * g.nz, -1);
    // The shapes that matter in each block, kept for the vertices' normals and colours.
    std::vector<int> near;
    // Start and count within near. They are offsets rather than pointers, since near still grows
    // and may move its storage.
    std::vector<std::pair<int, int>> nearOfCell(vertexOf.size(), {0, 0});

    const int bx = (g.nx + kBlock - 1) / kBlock, by = (g.ny + kBlock - 1) / kBlock,
              bz = (g.nz + kBlock - 1) / kBlock;
    const float halfDiagonal = 0.5f * std::sqrt(3.0f) * kBlock * h;
    for (int kb = 0; kb < bz; ++kb) {
        for (int jb = 0; jb < by; ++jb) {
            for (int ib = 0; ib < bx; ++ib) {
                const int i0 = ib * kBlock, j0 = jb * kBlock, k0 = kb * kBlock;
                const int i1 = std::min(i0 + kBlock, g.nx), j1 = std::min(j0 + kBlock, g.ny),
                          k1 = std::min(k0 + kBlock, g.nz);
                const Vec3 blo = g.At(i0, j0, k0), bhi = g.At(i1, j1, k1);
                const int first = static_cast<int>(near.size());
                bool solid = false;
                for (size_t s = 0; s < part.shapes.size(); ++s) {
                    // The margin lets in shapes that lie outside the block but can still blend
                    // into it.
                    if (Overlaps(part.shapes[s], blo, bhi, maxBlend + h)) {
                        near.push_back(static_cast<int>(s));
                        solid = solid || !part.shapes[s].cut;
                    }
                }
                // Cuts alone make no surface. Dropping the entries leaves the block's cells at a
                // count of 0, which the vertex pass skips.
                if (!solid) {
                    near.resize(first);
                    continue;
                }
                const std::span<const int> shapes(near.data() + first, near.size() - first);
                // A full block's half diagonal is about 3.46 h, so a block is skipped when the
                // field at its centre is more than about 4.98 h from zero.
                const Vec3 centre = (blo + bhi) * 0.5f;
                // The ellipsoid's distance is only nearly one, hence the margin.
                if (std::fabs(field.Distance(centre, shapes)) > 1.15f * halfDiagonal + h) {
                    near.resize(first);
                    continue;
                }
                // Points run to the far border inclusive and are shared with the next blocks; the
                // first value stays, so neighbouring cells agree on its sign.
                for (int k = k0; k <= k1; ++k) {
                    for (int j = j0; j <= j1; ++j) {
                        for (int i = i0; i <= i1; ++i) {
                            float& v = value[g.Point(i, j, k)];
                            if (std::isnan(v)) v = field.Distance(g.At(i, j, k), shapes);
                        }
                    }
                }
                for (int k = k0; k < k1; ++k) {
                    for (int j = j0; j < j1; ++j) {
                        for (int i = i0; i < i1; ++i) {
                            nearOfCell[g.Cell(i, j, k)] = {first, static_cast<int>(shapes.size())};
                        }
                    }
                }
            }
        }
    }

    // One vertex per crossed cell: the mean of its edges' crossings, then pulled onto the
    // surface along the gradient and kept inside the cell so neighbouring quads do not fold.
    static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int k = 0; k < g.nz; ++k) {
        for (int j = 0; j < g.ny; ++j) {
            for (int i = 0; i < g.nx; ++i) {
                const auto [first, count] = nearOfCell[g.Cell(i, j, k)];
                if (count == 0) continue;
                float d[8];
                int inside = 0;
                for (int c = 0; c < 8; ++c) {
                    // Bit 0 of c steps in x, bit 1 in y and bit 2 in z, so corner 5 is (1, 0, 1);
                    // kEdges uses the same numbering.
                    d[c] = value[g.Point(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1))];
                    inside += d[c] < 0;
                }
                if (inside == 0 || inside == 8) continue;
                Vec3 sum;
                int crossings = 0;
                for (const auto& e : kEdges) {
                    const float a = d[e[0]], b = d[e[1]];
                    if ((a < 0) == (b < 0)) continue;
                    // Where the straight line between the two values meets zero: a = -1, b = 3
                    // gives 0.25. The signs differ, so the divisor is not 0.
                    const float t = a / (a - b);
                    const Vec3 pa((e[0] & 1), (e[0] >> 1) & 1, (e[0] >> 2) & 1);
                    const Vec3 pb((e[1] & 1), (e[1] >> 1) & 1, (e[1] >> 2) & 1);
                    sum += pa + (pb - pa) * t;
                    ++crossings;
                }
                const Vec3 cellLo = g.At(i, j, k);
                Vec3 p = cellLo + sum * (h / static_cast<float>(crossings));
                const std::span<const int> shapes(near.data() + first, count);
                // Newton steps: dividing by the squared gradient keeps the step right where the
                // field's slope is not 1. A flat gradient has no direction to follow, so the
                // vertex then stays where it is.
                for (int step = 0; step < 2; ++step) {
                    const Vec3 grad = field.Gradient(p, shapes, h * 0.25f);
                    const float g2 = Vec3::Dot(grad, grad);
                    if (g2 < 1e-8f) break;
                    p -= grad * (field.Distance(p, shapes) / g2);
                }
                p = {Clamp(p.x, cellLo.x, cellLo.x + h), Clamp(p.y, cellLo.y, cellLo.y + h),
                     Clamp(p.z, cellLo.z, cellLo.z + h)};
                Vertex v;
                v.position = p;
                v.normal = field.Gradient(p, shapes, h * 0.25f).Normalized();
                v.color = field.ColourAt(p, shapes);
                vertexOf[g.Cell(i, j, k)] = static_cast<int>(out.vertices.size());
                out.vertices.push_back(v);
            }
        }
    }

    // A quad around every crossed grid edge, joining the four cells that share the edge,
    // wound counter-clockwise seen from the outside.
    auto quad = [&](int a, int b, int c, int e, bool flip) {
        if (a < 0 || b < 0 || c < 0 || e < 0) return;
        // Swapping the second and fourth corner reverses the ring but keeps both diagonals.
        if (flip) std::swap(b, e);
        const Vec3 pa = out.vertices[a].position, pb = out.vertices[b].position,
                   pc = out.vertices[c].position, pe = out.vertices[e].position;
        // The shorter diagonal makes the flatter pair of triangles.
        if ((pa - pc).SqrMagnitude() <= (pb - pe).SqrMagnitude()) {
            out.indices.insert(out.indices.end(), {uint32_t(a), uint32_t(b), uint32_t(c),
                                                   uint32_t(a), uint32_t(c), uint32_t(e)});
        } else {
            out.indices.insert(out.indices.end(), {uint32_t(a), uint32_t(b), uint32_t(e),
                                                   uint32_t(b), uint32_t(c), uint32_t(e)});
        }
    };
    // Starts at 1 because the cells before the point are used too; the padding keeps the surface
    // away from the border edges left out.
    for (int k = 1; k < g.nz; ++k) {
        for (int j = 1; j < g.ny; ++j) {
            for (int i = 1; i < g.nx; ++i) {
                const float d0 = value[g.Point(i, j, k)];
                if (std::isnan(d0)) continue;
                // When this end is inside, the outside lies toward the positive axis and the ring
                // is right as it stands; otherwise quad turns it round.
                const bool in = d0 < 0;
                const float dx = value[g.Point(i + 1, j, k)];
                const float dy = value[g.Point(i, j + 1, k)];
                const float dz = value[g.Point(i, j, k + 1)];
                // Around an x edge the cells go (y, z): the ring (j-1,k-1) (j,k-1) (j,k) (j-1,k)
                // turns counter-clockwise seen from +x; y and z edges follow by cycling axes.
                if (!std::isnan(dx) && (dx < 0) != in) {
                    quad(vertexOf[g.Cell(i, j - 1, k - 1)], vertexOf[g.Cell(i, j, k - 1)],
                         vertexOf[g.Cell(i, j, k)], vertexOf[g.Cell(i, j - 1, k)], !in);
                }
                if (!std::isnan(dy) && (dy < 0) != in) {
                    quad(vertexOf[g.Cell(i - 1, j, k - 1)], vertexOf[g.Cell(i - 1, j, k)],
                         vertexOf[g.Cell(i, j, k)], vertexOf[g.Cell(i, j, k - 1)], !in);
                }
                if (!std::isnan(dz) && (dz < 0) != in) {
                    quad(vertexOf[g.Cell(i - 1, j - 1, k)], vertexOf[g.Cell(i, j - 1, k)],
                         vertexOf[g.Cell(i, j, k)], vertexOf[g.Cell(i - 1, j, k)], !in);
                }
            }
        }
    }

    return h;
}

// Removes triangles while the estimated error stays within maxError, given in the mesh's own
// units, then drops the vertices no triangle uses any more. Both arrays are replaced, so indices
// kept from before no longer fit.
void SimplifyMesh(MeshData& mesh, float maxError) {
    const float scale =
        meshopt_simplifyScale(&mesh.vertices[0].position.x, mesh.vertices.size(), sizeof(Vertex));
    if (mesh.indices.empty() || scale <= 0) return;
    std::vector<uint32_t> simplified(mesh.indices.size());
    // The library wants the error relative to the mesh's size, so 0.02 on a scale of 2 is passed
    // as 0.01. The target of 0 indices means the work is not ended by a triangle count.
    simplified.resize(meshopt_simplify(simplified.data(), mesh.indices.data(), mesh.indices.size(),
                                       &mesh.vertices[0].position.x, mesh.vertices.size(),
                                       sizeof(Vertex), 0, maxError / scale));
    std::vector<uint32_t> remap(mesh.vertices.size());
    // Numbers the used vertices in the order the indices meet them; the others are marked ~0u and
    // get no place.
    const size_t kept = meshopt_optimizeVertexFetchRemap(remap.data(), simplified.data(),
                                                         simplified.size(), mesh.vertices.size());
    std::vector<Vertex> vertices(kept);
    for (size_t i = 0; i < remap.size(); ++i) {
        if (remap[i] != ~0u) vertices[remap[i]] = mesh.vertices[i];
    }
    for (uint32_t& i : simplified)
        i = remap[i];
    mesh.vertices = std::move(vertices);
    mesh.indices = std::move(simplified);
}

}  // namespace vorla::models
