#include "host/nav/nav_builder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <memory>

#include "core/navigation.h"

namespace vorla {
namespace {

// Recast keeps area 0 for "no floor" and 63 for plain walkable floor, so our area indices are
// shifted on the way in and back on the way out.
unsigned char RecastArea(int area) {
    return area == kAreaWalkable ? RC_WALKABLE_AREA : static_cast<unsigned char>(area + 1);
}
int GameArea(unsigned char recastArea) {
    return recastArea == RC_WALKABLE_AREA ? kAreaWalkable : recastArea - 1;
}

bool IsFinite(const NavBox& b) {
    return IsFinite(b.center) && IsFinite(b.halfExtents) && IsFinite(b.rotation);
}

std::array<Vec3, 8> Corners(const NavBox& b) {
    std::array<Vec3, 8> out;
    for (int i = 0; i < 8; ++i) {
        Vec3 local{(i & 1) ? b.halfExtents.x : -b.halfExtents.x,
                   (i & 2) ? b.halfExtents.y : -b.halfExtents.y,
                   (i & 4) ? b.halfExtents.z : -b.halfExtents.z};
        out[static_cast<size_t>(i)] = b.center + b.rotation * local;
    }
    return out;
}

class Soup {
public:
    // Recast calls a triangle walkable by the normal its winding gives; face it the way asked.
    void Add(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
        Vec3 n = Vec3::Cross(b - a, c - a);
        if (Vec3::Dot(n, outward) < 0) std::swap(b, c);
        for (Vec3 v : {a, b, c}) {
            tris.push_back(static_cast<int>(verts.size() / 3));
            verts.insert(verts.end(), {v.x, v.y, v.z});
        }
    }
    void AddBox(const NavBox& box) {
        const auto c = Corners(box);
        // Each face by its four corners, and the local axis it faces along.
        static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
        static constexpr float kAxes[6][3] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                              {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
        for (int f = 0; f < 6; ++f) {
            const Vec3 out = box.rotation * Vec3{kAxes[f][0], kAxes[f][1], kAxes[f][2]};
            const int* q = kFaces[f];
            Add(c[q[0]], c[q[1]], c[q[2]], out);
            Add(c[q[0]], c[q[2]], c[q[3]], out);
        }
    }
    std::vector<float> verts;
    std::vector<int> tris;
};

// The box's outline seen from above (the convex hull of its corners), as Recast wants it for
// marking, and its height range.
struct Footprint {
    std::vector<float> verts;  // x, y, z per corner; y unused
    float minY = 0, maxY = 0;
};

Footprint FootprintOf(const NavBox& box) {
    auto c = Corners(box);
    Footprint fp;
    fp.minY = fp.maxY = c[0].y;
    for (const Vec3& v : c) {
        fp.minY = std::min(fp.minY, v.y);
        fp.maxY = std::max(fp.maxY, v.y);
    }
    std::sort(c.begin(), c.end(),
              [](Vec3 a, Vec3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    auto cross = [](Vec3 o, Vec3 a, Vec3 b) {
        return (double(a.x) - o.x) * (double(b.z) - o.z) -
               (double(a.z) - o.z) * (double(b.x) - o.x);
    };
    // Monotone chain: lower hull, then upper hull.
    std::vector<Vec3> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const size_t start = hull.size();
        for (size_t k = 0; k < c.size(); ++k) {
            const Vec3 p = pass == 0 ? c[k] : c[c.size() - 1 - k];
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0) {
                hull.pop_back();
            }
            hull.push_back(p);
        }
        hull.pop_back();
    }
    for (const Vec3& v : hull)
        fp.verts.insert(fp.verts.end(), {v.x, 0.0f, v.z});
    return fp;
}

// Recast's surface stands above the floor it came from: a floor's span reaches up to a cell
// above the triangle, and the height detail puts its corners a cell higher still. Agents
// stand on the mesh, and a hider floating a cell above the floor is grazed rather than
// crossed by a seeker's sight at knee height, so the mesh is put back onto the walkable
// triangle under each corner.
class FloorSnap {
public:
    FloorSnap(const Soup& soup, const std::vector<unsigned char>& areas, float cellHeight)
        : soup_(soup), areas_(areas), reach_(3 * cellHeight) {}

    // The highest walkable triangle under (x, z) at most `reach_` below y, or y if none is.
    float Under(float x, float y, float z) const {
        float best = -FLT_MAX;
        const float* v = soup_.verts.data();
        for (size_t t = 0; t < areas_.size(); ++t) {
            if (areas_[t] == RC_NULL_AREA) continue;
            const float* a = v + 3 * soup_.tris[3 * t];
            const float* b = v + 3 * soup_.tris[3 * t + 1];
            const float* c = v + 3 * soup_.tris[3 * t + 2];
            float h;
            if (HeightAt(a, b, c, x, z, &h) && h <= y + 1e-4f && h >= y - reach_ && h > best) {
                best = h;
            }
        }
        return best == -FLT_MAX ? y : best;
    }

private:
    // The triangle's height over (x, z), if (x, z) lies on its shadow (edges included, with
    // a hair of slack: mesh corners sit on the seams between floor triangles).
    static bool HeightAt(const float* a, const float* b, const float* c, float x, float z,
                         float* h) {
        const double ux = double(b[0]) - a[0], uz = double(b[2]) - a[2];
        const double vx = double(c[0]) - a[0], vz = double(c[2]) - a[2];
        const double det = ux * vz - uz * vx;
        if (std::fabs(det) < 1e-12) return false;  // seen edge-on from above
        const double px = double(x) - a[0], pz = double(z) - a[2];
        const double s = (px * vz - pz * vx) / det;
        const double t = (ux * pz - uz * px) / det;
        constexpr double kSlack = 1e-5;
        if (s < -kSlack || t < -kSlack || s + t > 1 + kSlack) return false;
        *h = static_cast<float>(a[1] + s * (double(b[1]) - a[1]) + t * (double(c[1]) - a[1]));
        return true;
    }

    const Soup& soup_;
    const std::vector<unsigned char>& areas_;
    float reach_;
};

// Detour keeps corner heights as whole cells above the mesh's lower bound, so the bound is
// chosen to put the floor most corners stand on exactly on a cell; any other floor is within
// half a cell. Returns the new lower bound.
float SnapToFloor(const FloorSnap& floor, rcPolyMesh& pmesh, rcPolyMeshDetail& dmesh) {
    for (int i = 0; i < dmesh.nverts; ++i) {
        float* v = dmesh.verts + 3 * i;
        v[1] = floor.Under(v[0], v[1], v[2]);
    }
    std::vector<float> heights(static_cast<size_t>(pmesh.nverts));
    for (int i = 0; i < pmesh.nverts; ++i) {
        const unsigned short* v = pmesh.verts + 3 * i;
        heights[static_cast<size_t>(i)] =
            floor.Under(pmesh.bmin[0] + v[0] * pmesh.cs, pmesh.bmin[1] + v[1] * pmesh.ch,
                        pmesh.bmin[2] + v[2] * pmesh.cs);
    }
    if (heights.empty()) return pmesh.bmin[1];
    std::vector<float> sorted = heights;
    std::sort(sorted.begin(), sorted.end());
    float anchor = sorted[0];
    size_t bestRun = 0;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        if (j - i > bestRun) {
            bestRun = j - i;
            anchor = sorted[i];
        }
        i = j;
    }
    const float cells = std::ceil((anchor - sorted[0]) / pmesh.ch - 1e-3f);
    const float bottom = anchor - cells * pmesh.ch;
    for (int i = 0; i < pmesh.nverts; ++i) {
        const float c = std::round((heights[static_cast<size_t>(i)] - bottom) / pmesh.ch);
        pmesh.verts[3 * i + 1] = static_cast<unsigned short>(std::clamp(c, 0.0f, 65535.0f));
    }
    return bottom;
}

template <class T, void (*Free)(T*)>
struct RecastFree {
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using RecastPtr = std::unique_ptr<T, RecastFree<T, Free>>;

NavBuildResult Fail(std::string why) {
    NavBuildResult r;
    r.error = "navigation mesh: " + std::move(why);
    return r;
}

std::string CheckSettings(const NavBuildSettings& s) {
    auto bad = [](float v, float lo) { return !std::isfinite(v) || v < lo; };
    if (bad(s.cellSize, 0) || s.cellSize == 0) return "cellSize must be above 0";
    if (bad(s.cellHeight, 0) || s.cellHeight == 0) return "cellHeight must be above 0";
    if (bad(s.agentRadius, 0)) return "agentRadius must not be negative";
    if (bad(s.agentHeight, 0) || s.agentHeight == 0) return "agentHeight must be above 0";
    if (bad(s.maxClimb, 0)) return "maxClimb must not be negative";
    if (bad(s.maxSlope, 0) || s.maxSlope >= 90) return "maxSlope must lie in [0, 90)";
    if (bad(s.maxEdgeLength, 0)) return "maxEdgeLength must not be negative";
    if (bad(s.detailSampleDistance, 0)) return "detailSampleDistance must not be negative";
    return {};
}

}  // namespace

NavBuildResult BuildNavMesh(const NavBuildInput& input) {
    const NavBuildSettings& s = input.settings;
    if (std::string e = CheckSettings(s); !e.empty()) return Fail(e);

    Soup soup;
    for (size_t i = 0; i < input.floorTriangles.size(); ++i) {
        const NavTriangle& t = input.floorTriangles[i];
        if (!IsFinite(t.a) || !IsFinite(t.b) || !IsFinite(t.c)) {
            return Fail("floor triangle " + std::to_string(i) +
                        " has a coordinate that is not finite");
        }
        soup.Add(t.a, t.b, t.c, Vec3::Up());
    }
    for (size_t i = 0; i < input.floorBoxes.size(); ++i) {
        if (!IsFinite(input.floorBoxes[i])) {
            return Fail("floor box " + std::to_string(i) + " has a value that is not finite");
        }
        soup.AddBox(input.floorBoxes[i]);
    }
    if (soup.tris.empty()) return Fail("no floor geometry");
    for (size_t i = 0; i < input.obstacles.size(); ++i) {
        if (!IsFinite(input.obstacles[i])) {
            return Fail("obstacle " + std::to_string(i) + " has a value that is not finite");
        }
    }
    std::vector<int> areaIds(input.areas.size());
    for (size_t i = 0; i < input.areas.size(); ++i) {
        areaIds[i] = NavAreaFromName(input.areas[i].area);
        if (areaIds[i] < 0) {
            return Fail("area box " + std::to_string(i) + " names the unknown area \"" +
                        input.areas[i].area + "\" (expected Walkable, Not Walkable or Jump)");
        }
        if (!IsFinite(input.areas[i].box)) {
            return Fail("area box " + std::to_string(i) + " has a value that is not finite");
        }
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    // The small allowance keeps a radius that is a whole number of cells from rounding up.
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize - 1e-4f));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Islands under a square unit are noise; regions under 25 square units merge into their
    // neighbours so that open floors make few, large polygons.
    cfg.minRegionArea = static_cast<int>(std::ceil(1.0f / (s.cellSize * s.cellSize)));
    cfg.mergeRegionArea = static_cast<int>(std::ceil(25.0f / (s.cellSize * s.cellSize)));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // Recast divides by the sample distance when it splits edges, so "no samples" has to be
    // spelled as a distance longer than any edge.
    cfg.detailSampleDist = s.detailSampleDistance > 0 ? s.detailSampleDistance : 1e6f;
    cfg.detailSampleMaxError = s.cellHeight;

    const int nverts = static_cast<int>(soup.verts.size() / 3);
    const int ntris = static_cast<int>(soup.tris.size() / 3);
    rcCalcBounds(soup.verts.data(), nverts, cfg.bmin, cfg.bmax);
    cfg.bmax[1] += s.agentHeight;
    // A bad map (a stray vertex far away) must not turn into a giant allocation.
    const double cellsX = (double(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs;
    const double cellsZ = (double(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs;
    const double cellsY = (double(cfg.bmax[1]) - cfg.bmin[1]) / cfg.ch;
    constexpr double kMaxCellsPerSide = 4096;
    if (cellsX > kMaxCellsPerSide || cellsZ > kMaxCellsPerSide) {
        return Fail("the floor spans " + std::to_string(int(cellsX)) + " x " +
                    std::to_string(int(cellsZ)) + " cells, more than 4096 a side");
    }
    if (cellsY >= RC_SPAN_MAX_HEIGHT) return Fail("the floor is too tall for its cellHeight");
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    cfg.width = std::max(cfg.width, 1);
    cfg.height = std::max(cfg.height, 1);

    rcContext ctx(false);
    RecastPtr<rcHeightfield, rcFreeHeightField> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                                    cfg.ch)) {
        return Fail("out of memory for the height field");
    }
    std::vector<unsigned char> triAreas(static_cast<size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, soup.verts.data(), nverts,
                            soup.tris.data(), ntris, triAreas.data());
    if (!rcRasterizeTriangles(&ctx, soup.verts.data(), nverts, soup.tris.data(), triAreas.data(),
                              ntris, *hf, cfg.walkableClimb)) {
        return Fail("rasterizing the floor failed");
    }
    // No ledge filter: the erosion below already keeps a radius from every drop (a neighbour
    // out of climbing reach is not connected), and the filter would take one more cell, so
    // floors would end 0.75 from their edge instead of the radius.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    RecastPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
        return Fail("building the compact height field failed");
    }
    hf.reset();

    // Obstacles cut the floor wherever they reach into the space an agent standing there would
    // take up; cutting before the erosion pushes the cut edge out by the agent radius.
    for (const NavBox& box : input.obstacles) {
        const Footprint fp = FootprintOf(box);
        rcMarkConvexPolyArea(&ctx, fp.verts.data(), static_cast<int>(fp.verts.size() / 3),
                             fp.minY - s.agentHeight, fp.maxY + s.cellHeight, RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        return Fail("eroding by the agent radius failed");
    }
    // Areas mark the floor whose surface lies within the box's height range, with a cell of
    // slack because the voxel surface sits up to a cell above the real one.
    for (size_t i = 0; i < input.areas.size(); ++i) {
        const Footprint fp = FootprintOf(input.areas[i].box);
        rcMarkConvexPolyArea(&ctx, fp.verts.data(), static_cast<int>(fp.verts.size() / 3),
                             fp.minY - s.cellHeight, fp.maxY + 2 * s.cellHeight,
                             RecastArea(areaIds[i]), *chf);
    }

    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return Fail("building the floor regions failed");
    }
    RecastPtr<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        return Fail("tracing the floor outlines failed");
    }
    if (cset->nconts == 0) return Fail("no walkable floor is left once obstacles are cut out");
    RecastPtr<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        return Fail("building the polygons failed");
    }
    RecastPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh)) {
        return Fail("building the height detail failed");
    }
    if (pmesh->npolys == 0) return Fail("no walkable floor is left once obstacles are cut out");
    if (pmesh->nverts >= 0xffff) return Fail("the mesh has too many vertices for one tile");
    const float bottom = SnapToFloor(FloorSnap(soup, triAreas, cfg.ch), *pmesh, *dmesh);

    for (int i = 0; i < pmesh->npolys; ++i) {
        const int area = GameArea(pmesh->areas[i]);
        pmesh->areas[i] = static_cast<unsigned char>(area);
        pmesh->flags[i] = static_cast<unsigned short>(1u << area);
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.bmin[1] = bottom;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        return Fail("packing the mesh for Detour failed");
    NavBuildResult result;
    result.navMeshData.assign(data, data + size);
    result.polygonCount = pmesh->npolys;
    dtFree(data);
    return result;
}

}  // namespace vorla
