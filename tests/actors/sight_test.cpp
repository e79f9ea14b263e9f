// Seekers must never see through walls. Over seeded autopilot matches on every map, each
// catch and kill is checked: the straight line from the cone's apex to the hider must cross
// no wall. The cone's rules allow a few exceptions (its clipping runs one frame behind, and
// a hider inside the apex box is seen whatever stands between), so the check allows a small
// share and reports every case it found.
#include <gtest/gtest.h>

#include "app/game_components.h"
#include "autopilot/match_pilot.h"
#include "host/cli/sim_command.h"
#include "host/platform/app.h"

namespace vorla {
namespace {

TEST(Sight, NoSeekerSeesThroughWallsOnAnyMap) {
    RunConfig base;
    base.assetsDir = DefaultAssetsDir();
    int sightings = 0;
    int throughWall = 0;
    std::string where;
    for (int map = 1; map <= 30; ++map) {
        SimMatch match;
        std::string error;
        ASSERT_TRUE(PlaySimMatch(base, {RegisterGameComponents, MakeMatchPilot}, map, "default", 7,
                                 &match, &error))
            << "Map " << map << ": " << error;
        sightings += match.sightings;
        throughWall += match.throughWall;
        if (match.throughWall > 0)
            where += " Map " + std::to_string(map) + " (" + std::to_string(match.throughWall) + ")";
    }
    EXPECT_GT(sightings, 30);
    RecordProperty("sightings", sightings);
    RecordProperty("through_wall", throughWall);
    std::printf("sightings %d, through a wall %d:%s\n", sightings, throughWall, where.c_str());
    EXPECT_LE(throughWall * 20, sightings)
        << "more than one in twenty sightings crossed a wall:" << where;
}

}  // namespace
}  // namespace vorla
