// The stored level as the player meets it through the program: whatever the store holds,
// the home tap starts a match on a map that exists.
#include <gtest/gtest.h>

#include <string>

#include "support/program_test.h"

namespace vorla {
namespace {

class StoredLevelProgram : public testing::ProgramTest {};

TEST_F(StoredLevelProgram, ALevelBelowOnePlaysMapOne) {
    const std::string data = Quoted(dir_ / "data");
    const auto script =
        Write("tap.jsonl", R"({"t": 3, "kind": "call", "target": "GameManager.OnTapToStartLevel"})"
                           "\n");
    for (const char* stored : {"0", "-3"}) {
        SCOPED_TRACE(stored);
        auto set = RunProgram("prefs set Level " + std::string(stored) + " --data-dir " + data);
        ASSERT_EQ(set.status, 0) << set.err;
        auto run = RunProgram("--headless --seconds 4 --date 2026-03-05 --data-dir " + data +
                              " --script " + Quoted(script) + " --trace -");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(
            run.out.find(R"("kind":"scene_load","async":false,"mode":"additive","name":"Map 1")"),
            std::string::npos);
        EXPECT_NE(run.out.find(R"("name":"level_start_1")"), std::string::npos);
        EXPECT_EQ(run.out.find(R"("kind":"error")"), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace vorla
