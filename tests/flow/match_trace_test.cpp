// A hide match as the trace tells it: the player's hider caught, killed and dead, the lost
// match with its revive offer, and the revive that lets it play on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_test.h"

namespace vorla::testing {
namespace {

using MatchTraceTest = ProgramTest;

TEST_F(MatchTraceTest, TheDeathAndReviveOfThePlayersHiderInOrder) {
    const std::string data = Quoted(dir_ / "data");
    ASSERT_EQ(RunProgram("prefs --data-dir " + data + " set Level 12").status, 0);
    auto script = Write("hide.jsonl",
                        R"({"t": 2.5, "kind": "call", "target": "GameManager.OnTapToStartLevel"}
{"t": 3, "kind": "call", "target": "LevelControl.OnChangeHideMode"}
{"t": 4, "kind": "stick", "x": 0.5, "y": 1}
{"t": 9, "kind": "stick", "x": -1, "y": 0.2}
{"t": 11, "kind": "call", "target": "GameManager.OnHideModeRevive"}
)");
    ProgramResult r = RunProgram("--headless --seconds 70 --seed 12 --date 2026-12-23 --data-dir " +
                                 data + " --script " + Quoted(script) + " --trace -");
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<std::string> story;
    const std::regex thousandths(R"(\[[^\]]*\d\.\d{4,})");
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        const std::string kind = j["kind"];
        if (kind == "match") {
            story.push_back("match " + j["event"].get<std::string>() + " " + j.value("result", "") +
                            (j.value("revive_offered", false) ? " revive" : ""));
            EXPECT_EQ(j["map"], 12);
            EXPECT_EQ(j["side"], "hide");
        } else if ((kind == "catch" || kind == "kill") && j.value("player", "") == "hider") {
            story.push_back(kind + " " + j["hider"].get<std::string>());
        } else if (kind == "death" || kind == "revive") {
            story.push_back(kind);
        } else {
            continue;
        }
        // Positions (the lists) come rounded to three decimals.
        EXPECT_FALSE(std::regex_search(line, thousandths)) << line;
    }
    // Revived in the seeker's sight, the hider is caught again at once; the lose popup's
    // revive window then runs out unanswered and the match ends for good.
    EXPECT_EQ(story, (std::vector<std::string>{"match start ", "catch Bramblet", "kill Bramblet",
                                               "death", "match end lose revive", "revive",
                                               "catch Bramblet", "kill Bramblet", "death",
                                               "match end lose revive", "match end lose"}))
        << r.out;
}

}  // namespace
}  // namespace vorla::testing
