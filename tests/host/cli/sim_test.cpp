// `vorla sim` as a level designer runs it: whole matches with the autopilot, a table or
// JSON per map, the same numbers for the same seed however many jobs play them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_test.h"

namespace vorla::testing {
namespace {

using SimTest = ProgramTest;

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The first map holds two hiders in the open: a seeker that walks the mesh to the nearest
// one catches both, every time.
TEST_F(SimTest, TheTableHasOneRowPerMapAndTheSeekerAutopilotWinsTheFirstMap) {
    ProgramResult a = RunProgram("sim --map 1 --matches 2 --seed 3");
    ASSERT_EQ(a.status, 0) << a.err;
    std::vector<std::string> lines = SplitLines(a.out);
    ASSERT_EQ(lines.size(), 2u) << a.out;
    EXPECT_EQ(lines[0].substr(0, 3), "map");
    std::istringstream row(lines[1]);
    int map = 0, matches = 0, wins = 0, losses = 0, unfinished = 0;
    double catches = 0, seconds = 0;
    row >> map >> matches >> wins >> losses >> unfinished >> catches >> seconds;
    ASSERT_FALSE(row.fail()) << lines[1];
    EXPECT_EQ(map, 1);
    EXPECT_EQ(matches, 2);
    EXPECT_EQ(wins, 2);
    EXPECT_EQ(losses + unfinished, 0);
    EXPECT_DOUBLE_EQ(catches, 2.0);
    EXPECT_GT(seconds, 0.0);
    EXPECT_LT(seconds, 60.0);
    // Not a terminal: whole lines, the last with the final count.
    EXPECT_EQ(a.err.find('\r'), std::string::npos) << a.err;
    EXPECT_EQ(SplitLines(a.err).back(), "vorla sim: 2/2 matches") << a.err;

    ProgramResult b = RunProgram("sim --map 1 --matches 2 --seed 3");
    EXPECT_EQ(b.out, a.out);
}

// Children playing the matches give the very numbers one process does.
TEST_F(SimTest, JsonIsTheSameForOneJobAndForSeveral) {
    ProgramResult one = RunProgram("sim --map 6 --matches 2 --seed 5 --json");
    ProgramResult two = RunProgram("sim --map 6 --matches 2 --seed 5 --json --jobs 2");
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(one.out, two.out);
    nlohmann::json doc = nlohmann::json::parse(one.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << one.out;
    EXPECT_EQ(doc["mode"], "default");
    EXPECT_EQ(doc["seed"], 5);
    ASSERT_EQ(doc["maps"].size(), 1u);
    const auto& m = doc["maps"][0];
    EXPECT_EQ(m["map"], 6);
    EXPECT_EQ(m["matches"], 2);
    EXPECT_EQ(m["wins"].get<int>() + m["losses"].get<int>() + m["unfinished"].get<int>(), 2);
    EXPECT_GE(m["mean_catches"].get<double>(), 0.0);
    EXPECT_GT(m["mean_seconds"].get<double>(), 0.0);
}

// Jobs hand each other the matches of several maps, a child moving on when its map runs dry;
// the table is still the one a single process makes.
TEST_F(SimTest, JobsSharingTheMatchesOfSeveralMapsGiveTheTableOfOne) {
    for (const char* map : {"Map 1.map", "Map 3.map", "Map 6.map"}) {
        std::ifstream in(std::filesystem::path(VORLA_ASSETS_DIR) / "maps" / map);
        std::stringstream text;
        text << in.rdbuf();
        Write(std::string("maps/") + map, text.str());
    }
    const std::string args = "sim --map all --matches 3 --seed 11 --maps " + Quoted(dir_ / "maps");
    ProgramResult one = RunProgram(args);
    ProgramResult four = RunProgram(args + " --jobs 4");
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(four.status, 0) << four.err;
    EXPECT_EQ(SplitLines(one.out).size(), 4u) << one.out;
    EXPECT_EQ(four.out, one.out);
    EXPECT_EQ(SplitLines(four.err).back(), "vorla sim: 9/9 matches") << four.err;
}

// The all-knowing autopilot is the one the maps were first balanced with: on a map as it
// stood then, its row stays the very figures it gave, so tables made with it still compare.
constexpr const char* kBalancedMap = R"(; Map 13: a ring round a walled court
ControlType = Seek
TargetKill = 5
LevelTime = 18
cell = 2
---
####################
#.c......c.........#
#.o..............o.#
#................H.#
#......H...........#
#....####.#####....#
#P...####.#####...k#
#....##......##....#
#............##B...#
#....##H...........#
#....##...v..##..1.#
#....#####.####....#
#.1..#####.####....#
#.....S............#
#.................H#
#co..............o.#
#..........B.......#
####################
)";

TEST_F(SimTest, TheOracleAutopilotKeepsItsTable) {
    Write("maps/Map 13.map", kBalancedMap);
    ProgramResult r = RunProgram(
        "sim --map 13 --matches 20 --seed 0 --jobs 4 --autopilot oracle "
        "--maps " +
        Quoted(dir_ / "maps"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[1], "13         20    17      3          0         4.85      20.20");
}

// An unsteady thumb is part of the match's seed: the same seed plays the same, one process
// or several, and the matches go otherwise than with a steady hand.
TEST_F(SimTest, StickNoiseReplaysWithTheSeedAndChangesThePlay) {
    ProgramResult quiet = RunProgram("sim --map 3 --matches 2 --seed 4");
    ProgramResult noisy = RunProgram("sim --map 3 --matches 2 --seed 4 --noise 0.6");
    ProgramResult again = RunProgram("sim --map 3 --matches 2 --seed 4 --noise 0.6 --jobs 2");
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    ASSERT_EQ(noisy.status, 0) << noisy.err;
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(noisy.out, again.out);
    EXPECT_NE(noisy.out, quiet.out);
    EXPECT_EQ(RunProgram("sim --map 3 --matches 2 --seed 4 --noise 0").out, quiet.out);
}

TEST_F(SimTest, BadFlagsGiveOneLineAndStatusTwo) {
    for (const char* args : {"--map 0", "--map 31x", "--map", "--mode run", "--autopilot god",
                             "--matches 0", "--jobs 0", "--seed -1", "--noise nan", "--noise -0.1",
                             "--noise 1.5", "--noise 1e999", "--bogus"}) {
        ProgramResult r = RunProgram(std::string("sim ") + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(Lines(r.err), 1) << args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << args;
    }
    Write("maps/readme.txt", "no maps here\n");
    ProgramResult empty = RunProgram("sim --maps " + Quoted(dir_ / "maps"));
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "vorla sim: no maps in " + (dir_ / "maps").string() + "\n");
}

}  // namespace
}  // namespace vorla::testing
