#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/navigation.h"
#include "nav_fixture.h"

namespace vorla {
namespace {

using testing::Build;
using testing::Load;
using testing::Room;

class NavQueryTest : public ::testing::Test {
protected:
    void SetUp() override { Load(nav, Room()); }
    DetourNavigation nav;
};

TEST_F(NavQueryTest, AreaNamesAreTheGamesIndices) {
    const std::pair<const char*, int> cases[] = {
        {"Walkable", 0}, {"Not Walkable", 1}, {"Jump", 2}, {"not walkable", -1}, {"", -1}};
    for (const auto& [name, index] : cases)
        EXPECT_EQ(nav.GetAreaFromName(name), index) << name;
}

TEST_F(NavQueryTest, SamplingFindsTheNearestPointUnderTheMask) {
    const int notWalkableBit = 1 << kAreaNotWalkable;
    struct Case {
        const char* what;
        Vec3 source;
        float maxDistance;
        int mask;
        bool found;
        Vec3 position;  // x and z; the mesh height is checked loosely
        int areaBit;
    };
    const Case cases[] = {
        {"open floor, straight below", {2, 0.5f, 2}, 1, kAllAreas, true, {2, 0, 2}, 1},
        {"far from the mesh", {50, 0, 50}, 2, kAllAreas, false, {}, 0},
        {"above the mesh, out of reach", {2, 3, 2}, 2, kAllAreas, false, {}, 0},
        // Inside the search box, outside the sphere: 1.5 beyond the edge and 1.6 up.
        {"diagonally just out of reach", {11, 1.6f, 5}, 2, kAllAreas, false, {}, 0},
        {"diagonally just in reach", {11, 1.6f, 5}, 2.4f, kAllAreas, true, {9.5f, 0, 5}, 1},
        {"over Not Walkable, all areas",
         {7.5f, 0.3f, 2},
         1,
         kAllAreas,
         true,
         {7.5f, 0, 2},
         notWalkableBit},
        {"over Not Walkable, mask 1", {7.5f, 0.3f, 2}, 2, 1, true, {7, 0, 2}, 1},
        {"over Not Walkable, mask 1, too close", {7.5f, 0.3f, 2}, 0.3f, 1, false, {}, 0},
        {"mask 0 lets nothing through", {2, 0.5f, 2}, 1, 0, false, {}, 0},
        {"beside a wall: nearest is the eroded edge",
         {5, 0, 2},
         1,
         kAllAreas,
         true,
         {4.25f, 0, 2},
         1},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        hit.hit = !c.found;  // must be overwritten either way
        EXPECT_EQ(nav.SamplePosition(c.source, &hit, c.maxDistance, c.mask), c.found) << c.what;
        EXPECT_EQ(hit.hit, c.found) << c.what;
        if (!c.found || !hit.hit) continue;
        EXPECT_NEAR(hit.position.x, c.position.x, 0.15f) << c.what;
        EXPECT_NEAR(hit.position.z, c.position.z, 0.15f) << c.what;
        EXPECT_NEAR(hit.position.y, 0.0f, 0.15f) << c.what;
        EXPECT_NEAR(hit.distance, Vec3::Distance(c.source, hit.position), 1e-5f) << c.what;
        EXPECT_LE(hit.distance, c.maxDistance) << c.what;
        EXPECT_EQ(hit.mask, c.areaBit) << c.what;
    }
}

TEST_F(NavQueryTest, RayStopsAtWallsAndAtAreasOutsideTheMask) {
    // The game's wall test: the "Not Walkable" index used directly as the mask, so that only
    // area 0 lets the ray through.
    const int wallMask = nav.GetAreaFromName("Not Walkable");
    ASSERT_EQ(wallMask, 1);
    struct Case {
        const char* what;
        Vec3 from, to;
        int mask;
        bool blocked;
        Vec3 position;
    };
    const Case cases[] = {
        {"open floor", {1, 0, 8}, {4, 0, 8}, kAllAreas, false, {4, 0, 8}},
        {"through the wall's gap", {2, 0, 8.5f}, {8, 0, 8.5f}, wallMask, false, {8, 0, 8.5f}},
        {"into the wall", {2, 0, 3}, {8, 0, 3}, kAllAreas, true, {4.25f, 0, 3}},
        {"off the mesh edge", {2, 0, 5}, {2, 0, 12}, kAllAreas, true, {2, 0, 9.5f}},
        {"into Not Walkable, wall mask", {6, 0, 2}, {9.4f, 0, 2}, wallMask, true, {7, 0, 2}},
        {"into Not Walkable, all areas", {6, 0, 2}, {9.4f, 0, 2}, kAllAreas, false, {9.4f, 0, 2}},
        {"from far off the mesh", {40, 0, 40}, {2, 0, 2}, kAllAreas, true, {40, 0, 40}},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(nav.Raycast(c.from, c.to, &hit, c.mask), c.blocked) << c.what;
        EXPECT_EQ(hit.hit, c.blocked) << c.what;
        EXPECT_NEAR(hit.position.x, c.position.x, 0.15f) << c.what;
        EXPECT_NEAR(hit.position.z, c.position.z, 0.15f) << c.what;
    }
}

TEST_F(NavQueryTest, PathGoesRoundTheWallThroughTheGap) {
    std::vector<Vec3> corners;
    ASSERT_TRUE(nav.CalculatePath({2, 0, 2}, {8, 0, 2}, kAllAreas, &corners));
    ASSERT_GE(corners.size(), 3u);
    EXPECT_NEAR(corners.front().x, 2, 0.01f);
    EXPECT_NEAR(corners.back().x, 8, 0.01f);
    EXPECT_NEAR(corners.back().z, 2, 0.01f);
    bool throughGap = false;
    for (const Vec3& c : corners)
        throughGap |= c.z > 7;
    EXPECT_TRUE(throughGap);

    // With only area 0 allowed, a goal inside the Not Walkable patch has no mesh point near.
    EXPECT_FALSE(nav.CalculatePath({2, 0, 2}, {8, 0, 2}, 1 << kAreaNotWalkable, &corners));
    EXPECT_TRUE(corners.empty());
    EXPECT_FALSE(nav.CalculatePath({2, 0, 2}, {40, 0, 40}, kAllAreas, &corners));
}

TEST(NavBuildTest, RotatedObstaclesCutAlongTheirRotation) {
    NavBuildInput in = Room();
    in.obstacles.clear();
    in.areas.clear();
    // Long along x before the turn, long along z after it.
    in.obstacles.push_back({{5, 1, 5}, {3, 1, 0.2f}, Quat::Euler(0, 90, 0)});
    DetourNavigation nav;
    Load(nav, in);
    NavMeshHit hit;
    EXPECT_TRUE(nav.Raycast({3, 0, 6.5f}, {7, 0, 6.5f}, &hit, kAllAreas));
    EXPECT_NEAR(hit.position.x, 4.3f, 0.15f);
    EXPECT_FALSE(nav.Raycast({2, 0, 5}, {2, 0, 9}, &hit, kAllAreas));
}

TEST(NavBuildTest, BadInputIsRefusedWithOneLine) {
    struct Case {
        const char* what;
        NavBuildInput input;
        const char* says;
    };
    NavBuildInput noFloor;
    NavBuildInput badArea = Room();
    badArea.areas[0].area = "Lava";
    NavBuildInput badCell = Room();
    badCell.settings.cellSize = 0;
    NavBuildInput nan = testing::Corridor();
    nan.floorTriangles[1].b.x = std::nanf("");
    NavBuildInput walledIn = Room();
    walledIn.obstacles.push_back({{5, 1, 5}, {6, 1, 6}, {}});
    NavBuildInput huge = Room();
    huge.floorTriangles.push_back({{0, 0, 0}, {1e6f, 0, 0}, {0, 0, 1}});
    const Case cases[] = {
        {"no floor", noFloor, "no floor"},
        {"unknown area", badArea, "\"Lava\""},
        {"cell size", badCell, "cellSize"},
        {"not finite", nan, "floor triangle 1"},
        {"nothing left", walledIn, "no walkable floor"},
        {"too many cells", huge, "4096"},
    };
    for (const Case& c : cases) {
        NavBuildResult r = BuildNavMesh(c.input);
        EXPECT_FALSE(r) << c.what;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.what << ": " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.what;
    }
}

TEST(NavBuildTest, ABrokenBlobIsRefusedAndTheLoadedMeshStays) {
    DetourNavigation nav;
    std::string loadError;
    ASSERT_TRUE(nav.LoadMesh(Build(Room()), &loadError, 7)) << loadError;
    const std::vector<unsigned char> good = Build(testing::Corridor());
    std::vector<unsigned char> truncated(good.begin(), good.end() - 16);
    std::vector<unsigned char> garbage(good.size(), 0x5a);
    std::vector<unsigned char> badIndex = good;
    // The first polygon's first corner, just past the header and the vertices, now points
    // far past the vertex list.
    dtMeshHeader header;
    std::memcpy(&header, good.data(), sizeof header);
    const size_t firstPoly = ((sizeof(dtMeshHeader) + 3) & ~size_t(3)) +
                             ((sizeof(float) * 3 * size_t(header.vertCount) + 3) & ~size_t(3));
    const unsigned short far = 60000;
    std::memcpy(badIndex.data() + firstPoly + offsetof(dtPoly, verts), &far, sizeof far);
    const std::vector<unsigned char>* blobs[] = {&truncated, &garbage, &badIndex, &good};
    for (const auto* blob : blobs) {
        std::string error;
        const bool loaded = nav.LoadMesh(*blob, &error, 8);
        if (blob == &good) {
            EXPECT_TRUE(loaded) << error;
            EXPECT_EQ(nav.MeshKey(), 8u);
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_EQ(nav.MeshKey(), 7u);  // what was worked out from the room still holds
        EXPECT_EQ(error.rfind("navigation mesh: ", 0), 0u) << error;
        // Still the room: the patch is there.
        NavMeshHit hit;
        EXPECT_TRUE(nav.SamplePosition({8, 0.2f, 2}, &hit, 0.5f, kAllAreas));
        EXPECT_EQ(hit.mask, 1 << kAreaNotWalkable);
    }
    // A mesh loaded without a name, or none at all, promises nothing.
    ASSERT_TRUE(nav.LoadMesh(good, &loadError)) << loadError;
    EXPECT_EQ(nav.MeshKey(), 0u);
    ASSERT_TRUE(nav.LoadMesh(good, &loadError, 9)) << loadError;
    nav.Clear();
    EXPECT_EQ(nav.MeshKey(), 0u);
}

TEST(NavBuildTest, CorridorFromEitherWindingIsWalkableEndToEnd) {
    DetourNavigation nav;
    Load(nav, testing::Corridor());
    NavMeshHit hit;
    EXPECT_FALSE(nav.Raycast({1, 0, 1}, {9, 0, 1}, &hit, kAllAreas));
    // Half a unit of radius on each side leaves a strip along z = 1.
    EXPECT_TRUE(nav.Raycast({5, 0, 1}, {5, 0, 3}, &hit, kAllAreas));
    EXPECT_NEAR(hit.position.z, 1.5f, 0.15f);
}

// Agents stand on the mesh, so it must lie on the floor itself and not on the voxels Recast
// stacks above it. Corner heights are whole cells, so the floor most of the mesh stands on is
// exact and a floor off the cells is within half a cell.
TEST(NavBuildTest, TheMeshLiesOnTheFloorAtEveryHeight) {
    NavBuildInput in = testing::Room();
    in.floorBoxes.push_back({{25, -0.63f, 5}, {5, 1, 5}, {}});  // top at 0.37, off the cells
    in.floorTriangles.push_back({{40, 2, 0}, {50, 2, 0}, {50, 2, 10}});
    in.floorTriangles.push_back({{40, 2, 0}, {50, 2, 10}, {40, 2, 10}});
    DetourNavigation nav;
    Load(nav, in);
    struct Case {
        Vec3 source;
        float floor, tolerance;
    };
    const Case cases[] = {{{2, 0.5f, 2}, 0, 1e-3f},
                          {{2, 0.5f, 9}, 0, 1e-3f},
                          {{45, 2.5f, 5}, 2, 1e-3f},
                          {{25, 1, 5}, 0.37f, 0.05f + 1e-3f}};
    for (const Case& c : cases) {
        NavMeshHit hit;
        ASSERT_TRUE(nav.SamplePosition(c.source, &hit, 1, kAllAreas)) << c.source.x;
        EXPECT_NEAR(hit.position.y, c.floor, c.tolerance) << c.source.x;
    }
}

}  // namespace
}  // namespace vorla
