#pragma once
// Builds a map's navigation mesh with Recast from plain geometry, so that whatever knows the
// map (the map loader from its grid of cells, a scene adapter, a test) can fill the input
// without knowing Recast. The result is the byte blob Detour loads; a level may keep it and
// load it again later without building anew.
#include <string>
#include <vector>

#include "core/math.h"

namespace vorla {

struct NavTriangle {
    Vec3 a, b, c;
};

// A box, possibly rotated: the world's rotation applied to an axis-aligned box of the given
// half extents around center.
struct NavBox {
    Vec3 center;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    Quat rotation;
};

// Marks the floor under the box with an area by name ("Walkable", "Not Walkable", "Jump").
// The area is a mark, not a hole: queries and agents decide by their masks whether they may
// cross it. Later boxes win where boxes overlap.
struct NavAreaBox {
    NavBox box;
    std::string area;
};

struct NavBuildSettings {
    // 0.25 with an agent radius of 0.5 keeps the walls exactly one radius away (two cells)
    // and a 40 x 40 map builds in a few milliseconds; finer cells cost time on every map load
    // and buy nothing on maps made of whole grid cells.
    float cellSize = 0.25f;
    float cellHeight = 0.1f;
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;  // degrees
    // Polygon edges longer than this are split, so that paths across open floors bend where
    // they should. World units; 0 for no limit.
    float maxEdgeLength = 12.0f;
    // Height samples of the detail mesh, in world units; 0 uses the polygon corners only,
    // which is exact on flat floors.
    float detailSampleDistance = 0.0f;
};

// Floor is walkable where its surface faces up within maxSlope. Obstacles cut holes in the
// floor wherever they overlap the space an agent stands in above it, widened by the agent
// radius; they are never walked on.
struct NavBuildInput {
    std::vector<NavTriangle> floorTriangles;  // either winding
    std::vector<NavBox> floorBoxes;           // solid boxes whose tops are floor
    std::vector<NavBox> obstacles;
    std::vector<NavAreaBox> areas;
    NavBuildSettings settings;
};

struct NavBuildResult {
    std::vector<unsigned char> navMeshData;  // empty when the build failed
    std::string error;                       // one line saying why, when it failed
    int polygonCount = 0;
    explicit operator bool() const { return !navMeshData.empty(); }
};

NavBuildResult BuildNavMesh(const NavBuildInput& input);

}  // namespace vorla
