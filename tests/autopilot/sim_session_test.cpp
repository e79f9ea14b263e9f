// Matches played one after another in one process, on content read once and meshes built once
// per map, come out exactly as matches that each read everything afresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_components.h"
#include "autopilot/match_pilot.h"
#include "host/cli/sim_command.h"
#include "host/platform/app.h"

namespace vorla {
namespace {

struct Played {
    int map = 0;
    uint64_t seed = 0;
};

SimMatch Play(const RunConfig& base, Played p) {
    SimMatch match;
    std::string error;
    EXPECT_TRUE(PlaySimMatch(base, {RegisterGameComponents, MakeMatchPilot}, p.map, "default",
                             p.seed, &match, &error))
        << "Map " << p.map << " seed " << p.seed << ": " << error;
    return match;
}

TEST(SimSession, KeptContentPlaysEachMatchAsAFreshRunDoes) {
    RunConfig fresh;
    fresh.assetsDir = DefaultAssetsDir();
    RunConfig kept = fresh;
    kept.content = NewLoadedContent();
    // Back and forth between maps, so a map played again finds its mesh kept, not rebuilt,
    // and what the other map's match left behind does not reach it.
    const std::vector<Played> order = {{6, 1}, {12, 2}, {6, 3}, {12, 2}, {6, 1}};
    for (const Played& p : order) {
        const SimMatch a = Play(fresh, p);
        const SimMatch b = Play(kept, p);
        SCOPED_TRACE("Map " + std::to_string(p.map) + " seed " + std::to_string(p.seed));
        EXPECT_EQ(a.won, b.won);
        EXPECT_EQ(a.lost, b.lost);
        EXPECT_EQ(a.catches, b.catches);
        EXPECT_EQ(a.seconds, b.seconds);
        EXPECT_EQ(a.frames, b.frames);
        EXPECT_EQ(a.sightings, b.sightings);
    }
    EXPECT_EQ(MapMeshBuilds(*kept.content), 2);
}

// Content is read for one assets folder and maps folder; a run naming others gets a line of
// its own rather than another folder's levels.
TEST(SimSession, KeptContentServesOnlyTheFoldersItWasReadFrom) {
    RunConfig kept;
    kept.assetsDir = DefaultAssetsDir();
    kept.content = NewLoadedContent();
    Play(kept, {1, 0});
    RunConfig other = kept;
    other.mapsDir = DefaultAssetsDir() / "no such maps";
    SimMatch match;
    std::string error;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(PlaySimMatch(other, {RegisterGameComponents, MakeMatchPilot}, 1, "default", 0,
                              &match, &error));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot serve"), std::string::npos) << err;
    EXPECT_NE(error.find("map 1 seed 0"), std::string::npos) << error;
}

}  // namespace
}  // namespace vorla
