#include "host/maps/map_check.h"

#include <gtest/gtest.h>

#include "host/maps/legend_fixture.h"

#include <string>

namespace vorla {
namespace {

std::vector<std::string> Check(const std::string& text) {
    MapText map;
    auto e = ParseMapText("m.map", text, testing::ShippedLegend(), map);
    EXPECT_FALSE(e) << *e;
    return CheckMap(map);
}

TEST(MapCheck, WhatOnlyTheNavigationMeshShows) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> problems;  // each a line's start
    };
    const Case cases[] = {
        {"open room", "---\n#######\n#S..c.#\n#.o...#\n#P.H.1#\n#1....#\n#######\n", {}},
        {"walled-off corner",
         "---\n#######\n#S.#.H#\n#..#.k#\n#P.####\n#######\n",
         {"m.map:3: 'H' in column 6 cannot be walked to from the player seeker point 'S'",
          "m.map:4: 'k' in column 6 cannot be walked to"}},
        // Teleports take only the player across: a bot behind a pad is out of reach.
        {"behind a teleport",
         "---\n########\n#S.1#1H#\n#P..####\n########\n",
         {"m.map:3: '1' in column 6 cannot be walked to",
          "m.map:3: 'H' in column 7 cannot be walked to"}},
        // Nobody walks over "Not Walkable" floor.
        {"across a strip of '='",
         "---\n#######\n#S.=.H#\n#P.=..#\n#######\n",
         {"m.map:3: 'H' in column 6 cannot be walked to"}},
        // Half-unit cells leave a one-cell corridor narrower than an actor.
        {"too narrow to stand in",
         "cell = 0.5\n---\n########\n#S....P#\n#......#\n#......#\n#......#\n####H###\n"
         "########\n",
         {"m.map:8: 'H' in column 5 is not on the navigation mesh"}},
    };
    for (const auto& c : cases) {
        auto problems = Check(c.text);
        ASSERT_EQ(problems.size(), c.problems.size()) << c.name << "\n"
                                                      << ::testing::PrintToString(problems);
        for (size_t i = 0; i < problems.size(); ++i)
            EXPECT_EQ(problems[i].rfind(c.problems[i], 0), 0u) << c.name << ": " << problems[i];
    }
}

TEST(MapCheck, TextRulesAndSizeComeFirst) {
    // A map that breaks a text rule is not built into a mesh at all.
    auto problems = Check("---\n#####\n#SH.#\n#####\n");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("m.map:2: needs exactly one player hider point 'P'", 0), 0u);

    std::string wide = "cell = 8\n---\n" + std::string(20, '#') + "\n#SPH" + std::string(15, '.') +
                       "#\n" + std::string(20, '#') + "\n";
    problems = Check(wide);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "m.map:3: the map is 160 x 24 world units; at most 128 a side");
}

}  // namespace
}  // namespace vorla
