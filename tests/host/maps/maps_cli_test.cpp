// `vorla maps check` and `--maps` as a level designer meets them, on the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/program_test.h"

namespace vorla::testing {
namespace {

namespace fs = std::filesystem;
using Result = ProgramResult;

class MapsCli : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        fs::create_directories(dir_ / "maps");
    }
    void Write(const std::string& name, const std::string& text) {
        ProgramTest::Write("maps/" + name, text);
    }
    // A game run keeps its progress in the test's folder; `maps` touches no progress, and
    // refuses --data-dir as it does every option it does not use.
    Result Run(const std::string& args) {
        if (args.rfind("maps ", 0) == 0) return RunProgram(args);
        return RunProgram("--data-dir " + Quoted(dir_ / "data") + " " + args);
    }
    std::string Maps() const { return Quoted(dir_ / "maps"); }
};

// The shipped maps are all playable: this is the check CI runs on them.
TEST_F(MapsCli, EveryShippedMapPasses) {
    Result r = Run("maps check --maps '" VORLA_ASSETS_DIR "/maps'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "30 maps ok\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(MapsCli, ReportsEveryProblemOnItsLine) {
    Write("Map 1.map", "---\n#####\n#SPH#\n#####\n");
    Write("Map 2.map", "TargetKill = 5\n---\n#####\n#SPH1\n#####\n");
    Result r = Run("maps check --maps " + Maps());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::string file = (dir_ / "maps" / "Map 2.map").string();
    EXPECT_EQ(r.err, file + ":1: TargetKill 5 must be from 1 to the 2 hiders of a seek match\n" +
                         file + ":4: teleport '1' has 1 pads; pads come in pairs\n" + file +
                         ":4: the cell in column 5 is open to the outside; close the map with "
                         "walls '#'\n");
    // Files named on the command line are checked alone.
    r = Run("maps check '" + (dir_ / "maps" / "Map 1.map").string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 map ok\n");
    r = Run("maps check '" + (dir_ / "nothing.map").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nothing.map: cannot read the file"), std::string::npos) << r.err;
}

TEST_F(MapsCli, AnEmptyOrMissingFolderFails) {
    Result r = Run("maps check --maps " + Maps());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no *.map files in"), std::string::npos) << r.err;
    r = Run("maps check --maps '" + (dir_ / "absent").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
}

// The game reads every map at start-up: the first bad one stops it before anything runs.
TEST_F(MapsCli, TheGameRefusesABadMapAtStartUp) {
    Write("Map 1.map", "---\n#####\n#SPH#\n#####\n");
    Write("Map 2.map", "---\n#####\n#S.H#\n#####\n");
    Result r = Run("--headless --frames 1 --maps " + Maps());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, (dir_ / "maps" / "Map 2.map").string() +
                         ":2: needs exactly one player hider point 'P', has 0\n");
    fs::remove(dir_ / "maps" / "Map 2.map");
    r = Run("--headless --frames 1 --maps " + Maps());
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace vorla::testing
