// Whole matches as the sim plays them, with every heap allocation of the process counted
// (every form of new, Bullet's and Detour's hooks): a frame that writes no preference and logs
// no event allocates nothing. The few frames let through are the first of play, when the
// match's characters and cones first enter the physics world and Bullet makes their proxies,
// shapes and first contact manifolds.
#include <gtest/gtest.h>

#include <string>

#include "allocation_counter.h"
#include "app/game_components.h"
#include "autopilot/match_pilot.h"
#include "host/cli/sim_command.h"
#include "host/platform/app.h"

namespace vorla {
namespace {

TEST(SteadyFrames, OnlyFramesThatWriteOrLogAllocate) {
    RunConfig base;
    base.assetsDir = DefaultAssetsDir();
    SimProbe probe;
    probe.allocations = &bench::Allocations;
    struct Case {
        int map;
        const char* mode;
        uint64_t seed;
    };
    // Beside the benchmarks' two matches, the first map and the fortress of the last, on
    // other seeds.
    for (const Case c : {Case{12, "seek", 0}, Case{14, "hide", 0}, Case{1, "seek", 2},
                         Case{30, "hide", 1}, Case{30, "seek", 3}}) {
        SCOPED_TRACE(std::string(c.mode) + " on map " + std::to_string(c.map) + " seed " +
                     std::to_string(c.seed));
        // Twice: the second match finds the memory the first one's world gave back, as every
        // match of a sim but its first does.
        SimMatch match;
        for (int round = 0; round < 2; ++round) {
            std::string error;
            ASSERT_TRUE(PlaySimMatch(base, {RegisterGameComponents, MakeMatchPilot}, c.map, c.mode,
                                     c.seed, &match, &error, probe))
                << error;
        }
        ASSERT_GT(match.frames, 300);
        EXPECT_LE(match.quietAllocatingFrames, 4);
        // What allocates comes with the match's events, a few frames of a thousand.
        EXPECT_LE(match.allocatingFrames, match.frames / 50);
        // And those frames few allocations: an event logged through JSON documents, or a world
        // whose bodies take fresh memory in every match, would pass the two counts above.
        EXPECT_LE(match.allocations, 20) << "in " << match.frames << " frames";
    }
}

}  // namespace
}  // namespace vorla
