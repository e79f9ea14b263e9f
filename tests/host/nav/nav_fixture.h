#pragma once
// Small maps for the navigation tests, built in the test itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/nav/detour_navigation.h"
#include "host/nav/nav_builder.h"

namespace vorla::testing {

// A 10 x 10 room, floor top at y = 0, x and z in [0, 10]. One wall along x = 5 from z = 0 to
// z = 7 leaves a gap at the far end; a "Not Walkable" patch covers x in [7, 9], z in [1, 3].
// With the agent radius of 0.5 the walkable floor stops half a unit from every edge.
inline NavBuildInput Room() {
    NavBuildInput in;
    in.floorBoxes.push_back({{5, -0.5f, 5}, {5, 0.5f, 5}, {}});
    in.obstacles.push_back({{5, 1, 3.5f}, {0.25f, 1, 3.5f}, {}});
    in.areas.push_back({{{8, 0, 2}, {1, 0.5f, 1}, {}}, "Not Walkable"});
    return in;
}

// A corridor two units wide along x, from x = 0 to 10, as a triangle soup.
inline NavBuildInput Corridor() {
    NavBuildInput in;
    in.floorTriangles.push_back({{0, 0, 0}, {10, 0, 0}, {10, 0, 2}});
    in.floorTriangles.push_back({{0, 0, 0}, {0, 0, 2}, {10, 0, 2}});  // the other winding
    return in;
}

inline std::vector<unsigned char> Build(const NavBuildInput& in) {
    NavBuildResult r = BuildNavMesh(in);
    EXPECT_TRUE(r) << r.error;
    return r.navMeshData;
}

inline void Load(DetourNavigation& nav, const NavBuildInput& in) {
    std::string error;
    ASSERT_TRUE(nav.LoadMesh(Build(in), &error)) << error;
}

}  // namespace vorla::testing
