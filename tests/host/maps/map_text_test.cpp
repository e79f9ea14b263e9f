/*
 * Checks how a map's text becomes settings and a grid, and which faults are caught at which stage.
 * ParseMapText refuses text it cannot read and stops with one error, while MapProblems takes a
 * parsed map and lists the rules of play it breaks. Both name the line in the file, so the tests
 * depend on exact line positions. The last test compares the map in the documentation with the
 * shipped one.
 */
#include "host/maps/map_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/maps/legend_fixture.h"

namespace vorla {
namespace {

const char* kRoom = R"(; a small room
ControlType = Seek
TargetKill = 2
LevelTime = 40
IsFixTime = true
cell = 2
---
########
#S..c.H#
#..##..#
#P.1.1H#
########
)";

TEST(MapText, ParsesSettingsAndGrid) {
    MapText map;
    auto e = ParseMapText("room.map", kRoom, testing::ShippedLegend(), map);
    ASSERT_FALSE(e) << *e;
    EXPECT_EQ(map.settings.Value("TargetKill"), 2);
    EXPECT_EQ(map.settings.Value("LevelTime"), 40);
    EXPECT_EQ(map.settings.Value("IsFixTime"), 1);
    EXPECT_EQ(map.Width(), 8);
    EXPECT_EQ(map.Height(), 5);
    EXPECT_EQ(map.gridLine, 8);
    ASSERT_EQ(map.Find("H").size(), 2u);
    EXPECT_EQ(map.Find("H")[0].line, 9);
    EXPECT_EQ(map.TeleportPairs().size(), 1u);
    EXPECT_TRUE(MapProblems(map).empty());
    // The grid is centred on the origin with its first row at +z.
    MapWorld w = CellCentre(map, 0, 0);
    // Eight columns and five rows of 2 units: x = (0.5 - 4) * 2 = -7 and z = (2.5 - 0.5) * 2 = 4.
    EXPECT_FLOAT_EQ(w.x, -7);
    EXPECT_FLOAT_EQ(w.z, 4);
}

TEST(MapText, BadFilesNameTheLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"TargetKill = two\n---\n#\n", "m.map:1: bad value \"two\" for TargetKill"},
        {"Speed = 3\n---\n#\n", "m.map:1: unknown setting \"Speed\""},
        {"TargetKill = 1\nTargetKill = 2\n---\n#\n", "m.map:2: \"TargetKill\" is given twice"},
        {"ControlType = Both\n---\n#\n", "m.map:1: ControlType is Seek or Hide"},
        {"########\n", "m.map:1: expected \"key = value\""},
        {"TargetKill = 1\n", "m.map:1: no \"---\" line"},
        {"---\n#..X#\n", "m.map:2: unknown cell 'X' in column 4"},
        {"---\n\n", "m.map:2: the grid starts with an empty line"},
        {"cell = 0.1\n---\n#\n", "m.map:1: bad value \"0.1\" for cell"},
        {"---\n" + std::string(65, '#') + "\n", "m.map:2: the grid is 65 x 1 cells"},
    };
    for (const auto& c : cases) {
        MapText map;
        auto e = ParseMapText("m.map", c.text, testing::ShippedLegend(), map);
        ASSERT_TRUE(e) << c.text;
        EXPECT_EQ(e->rfind(c.error, 0), 0u) << *e;
    }
}

TEST(MapText, RulesOfAPlayableMap) {
    struct Case {
        const char* grid;
        int targetKill;
        const char* problem;  // empty: none
    };
    const Case cases[] = {
        {"#####\n#SPH#\n#####\n", 2, ""},
        {"#####\n#SPH#\n#####\n", 3, "m.map:1: TargetKill 3 must be from 1 to the 2 hiders"},
        {"#####\n#SPH#\n#####\n", 0, "m.map:1: TargetKill 0 must be from 1"},
        {"#####\n#.PH#\n#####\n", 1, "m.map:3: needs exactly one player seeker point 'S', has 0"},
        {"######\n#SPPH#\n######\n", 1, "m.map:4: needs exactly one player hider point 'P', has 2"},
        {"######\n#SPH1#\n######\n", 1, "m.map:4: teleport '1' has 1 pads"},
        {"#####\n#SPH.\n#####\n", 1, "m.map:4: the cell in column 5 is open to the outside"},
        {"#####\n#SPH#\n## ##\n", 1, "m.map:4: the cell in column 3 is open to the outside"},
    };
    for (const auto& c : cases) {
        MapText map;
        std::string text = "TargetKill = " + std::to_string(c.targetKill) + "\n---\n" + c.grid;
        ASSERT_FALSE(ParseMapText("m.map", text, testing::ShippedLegend(), map)) << c.grid;
        auto problems = MapProblems(map);
        if (std::string(c.problem).empty()) {
            // The message is evaluated only when the check fails, so front() is not called on an
            // empty list.
            EXPECT_TRUE(problems.empty()) << c.grid << problems.front();
        } else {
            ASSERT_FALSE(problems.empty()) << c.grid;
            EXPECT_EQ(problems.front().rfind(c.problem, 0), 0u) << problems.front();
        }
    }
}

// A designer copies the documented example to start a map: it must be the real first map.
TEST(MapText, TheDocumentedExampleIsTheFirstMapAsItPlays) {
    // Binary mode keeps line endings as they are, for an exact comparison. A file that cannot be
    // opened gives an empty string, which the checks below catch.
    auto slurp = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    const std::filesystem::path assets(VORLA_ASSETS_DIR);
    const std::string doc = slurp(assets.parent_path() / "docs" / "maps.md");
    const std::string map = slurp(assets / "maps" / "Map 1.map");
    ASSERT_FALSE(map.empty());
    const std::string open = "as it plays:\n\n```\n";
    const size_t from = doc.find(open);
    ASSERT_NE(from, std::string::npos);
    const size_t start = from + open.size();
    // Searching from start skips the opening fence, which would otherwise be found first.
    const size_t end = doc.find("```", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(doc.substr(start, end - start), map);
}

}  // namespace
}  // namespace vorla
