// Seekers must never see through walls. Over seeded autopilot matches on every map, each
// catch and kill is checked as the seeker that made it saw it: from its cone's apex, across
// the hider's whole collider, against the walls. None may have the hider entirely behind
// walls; views round a corner, with part of the hider in sight, are allowed and reported.
#include <gtest/gtest.h>

#include "app/game_components.h"
#include "autopilot/match_pilot.h"
#include "host/cli/sim_command.h"
#include "host/platform/app.h"

namespace vorla {
namespace {

TEST(Sight, NoSeekerSeesAHiderFullyBehindAWallOnAnyMap) {
    RunConfig base;
    base.assetsDir = DefaultAssetsDir();
    int sightings = 0;
    int partial = 0;
    int hidden = 0;
    std::string where;
    for (int map = 1; map <= 30; ++map) {
        SimMatch match;
        std::string error;
        ASSERT_TRUE(PlaySimMatch(base, {RegisterGameComponents, MakeMatchPilot}, map, "default", 7,
                                 &match, &error))
            << "Map " << map << ": " << error;
        sightings += match.sightings;
        partial += match.partial;
        hidden += match.hidden;
        for (const std::string& h : match.hiddenAt)
            where += "\n  Map " + std::to_string(map) + ": " + h;
    }
    EXPECT_GT(sightings, 30);
    RecordProperty("sightings", sightings);
    RecordProperty("partial", partial);
    std::printf("sightings %d, round a corner %d, fully behind a wall %d\n", sightings, partial,
                hidden);
    EXPECT_EQ(hidden, 0) << "seen through a wall:" << where;
}

}  // namespace
}  // namespace vorla
