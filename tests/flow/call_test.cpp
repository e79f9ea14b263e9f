// The script's `call` action: names checked with the script, absent objects reported in the
// trace, and a match started and played through calls.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/callables.h"
#include "flow_fixture.h"
#include "host/replay/script.h"

namespace vorla::testing {
namespace {

namespace fs = std::filesystem;

TEST(CallScript, OnlyRegisteredOperationsPassTheCheck) {
    RegisterFlowCalls(Callables::Global());
    std::vector<ScriptEvent> events;
    EXPECT_FALSE(ParseScript(
        "s.jsonl", R"({"t": 1, "kind": "call", "target": "GameManager.OnTapToStartLevel"})",
        events));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<ScriptCall>(events[0].input).target, "GameManager.OnTapToStartLevel");
    struct Case {
        const char* line;
        const char* error;
    };
    for (const Case c : {
             Case{R"({"t": 1, "kind": "call", "target": "GameManager.Jump"})",
                  R"(s.jsonl:2: unknown call "GameManager.Jump")"},
             Case{R"({"t": 1, "kind": "call"})", R"(s.jsonl:2: "call" needs "target")"},
             Case{R"({"t": 1, "kind": "call", "target": "LevelControl.OnDefaultMode", "x": 1})",
                  R"(s.jsonl:2: unknown field "x" for "call")"},
         }) {
        auto error = ParseScript("s.jsonl", std::string("\n") + c.line, events);
        ASSERT_TRUE(error) << c.line;
        EXPECT_EQ(*error, c.error);
    }
}

TEST(CallScript, CallsReachTheMatchAndSayWhenItIsNotThere) {
    RegisterFlowCalls(Callables::Global());
    Callables& calls = Callables::Global();
    EXPECT_EQ(calls.Call("GameManager.OnTapToStartLevel"), Callables::Result::Absent);
    FlowFixture f;
    f.MakeMatch(5);
    EXPECT_EQ(calls.Call("GameManager.OnTapToStartLevel"), Callables::Result::Done);
    EXPECT_EQ(f.outlets.Of("OnShowPopupSelectMode").size(), 1u);
    EXPECT_EQ(calls.Call("LevelControl.OnChangeHideMode"), Callables::Result::Done);
    EXPECT_EQ(f.Gm().m_ControlType, ControlType::Hide);
    EXPECT_TRUE(f.Gm().m_IsUpdateReadyTime);
}

// Runs the real program headless on the shipped content with a script; returns its status.
int RunProgram(const fs::path& dir, const std::string& script, int seconds, std::string* trace,
               std::string* err) {
    std::ofstream(dir / "s.jsonl") << script;
    fs::remove(dir / "t.jsonl");
    std::string cmd = std::string(VORLA_BINARY) + " --headless --seconds " +
                      std::to_string(seconds) + " --date 2026-01-01 --data-dir '" +
                      (dir / "data").string() + "' --script '" + (dir / "s.jsonl").string() +
                      "' --trace '" + (dir / "t.jsonl").string() + "' 2>'" +
                      (dir / "err").string() + "'";
    int raw = std::system(cmd.c_str());
    *trace = ReadAll(dir / "t.jsonl");
    *err = ReadAll(dir / "err");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

fs::path FreshDir(const std::string& name) {
    fs::path dir =
        fs::temp_directory_path() / ("vorla-flow-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The real program: a call before the main scene exists writes one error line and the run
// goes on; an unknown call stops it before it starts.
TEST(CallScript, TheProgramReportsAnAbsentObjectAndRefusesAnUnknownName) {
    fs::path dir = FreshDir("call");
    std::string trace, err;
    EXPECT_EQ(
        RunProgram(dir, R"({"t": 0.5, "kind": "call", "target": "GameManager.OnTapToStartLevel"})",
                   1, &trace, &err),
        0);
    EXPECT_NE(
        trace.find(
            R"("kind":"error","text":"script line 1: no GameManager for call \"GameManager.OnTapToStartLevel\"")"),
        std::string::npos)
        << trace;
    EXPECT_EQ(RunProgram(dir, R"({"t": 0.5, "kind": "call", "target": "Nobody.Nothing"})", 1,
                         &trace, &err),
              1);
    EXPECT_EQ(err, (dir / "s.jsonl").string() + ":1: unknown call \"Nobody.Nothing\"\n");
    fs::remove_all(dir);
}

// A whole seek match on the first map, from the tap to the end of its clock: with nobody
// caught it is lost, and the stored level stays where it was.
TEST(CallScript, ASeekMatchOnTheFirstMapIsLostWhenTheClockRunsOut) {
    fs::path dir = FreshDir("match");
    std::string trace, err;
    ASSERT_EQ(
        RunProgram(dir, R"({"t": 3, "kind": "call", "target": "GameManager.OnTapToStartLevel"})",
                   70, &trace, &err),
        0)
        << err;
    size_t start = trace.find(R"("kind":"analytics","name":"level_start_1")");
    size_t fail = trace.find(R"("kind":"analytics","name":"level_fail_1")");
    ASSERT_NE(start, std::string::npos) << trace;
    ASSERT_NE(fail, std::string::npos) << trace;
    EXPECT_LT(start, fail);
    EXPECT_EQ(trace.find("level_complete_"), std::string::npos);
    EXPECT_EQ(trace.find(R"("kind":"pref","key":"Level")"), std::string::npos);
    fs::remove_all(dir);
}

// The same first map, with the stick walking the seeker to both hiders: caught, the match is
// won and the stored level goes up.
TEST(CallScript, ASeekMatchOnTheFirstMapIsWonByCatchingBothHiders) {
    fs::path dir = FreshDir("seek-win");
    std::string trace, err;
    const char* script =
        R"({"t": 3, "kind": "call", "target": "GameManager.OnTapToStartLevel"}
{"t": 7.1, "kind": "stick", "x": -0.9, "y": 0.45}
{"t": 10.5, "kind": "stick", "x": -0.2, "y": 0.98}
{"t": 12.8, "kind": "stick", "x": -1, "y": 0.3}
{"t": 13.5, "kind": "stick", "x": 0, "y": 0})";
    ASSERT_EQ(RunProgram(dir, script, 20, &trace, &err), 0) << err;
    EXPECT_NE(trace.find(R"("kind":"pref","key":"Level","value":2)"), std::string::npos) << trace;
    EXPECT_NE(trace.find(R"("name":"level_complete_0")"), std::string::npos);
    EXPECT_EQ(trace.find("level_fail_"), std::string::npos);
    fs::remove_all(dir);
}

// From level 5 on the player picks a side: hiding in the open on Map 6, the player is found
// by the seeker bot and the match is lost.
TEST(CallScript, AHideMatchIsLostWhenTheSeekerBotFindsTheHider) {
    fs::path dir = FreshDir("hide-lose");
    std::string set = std::string(VORLA_BINARY) + " prefs set Level 6 --data-dir '" +
                      (dir / "data").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(set.c_str()), 0);
    std::string trace, err;
    const char* script =
        R"({"t": 3, "kind": "call", "target": "GameManager.OnTapToStartLevel"}
{"t": 3.5, "kind": "call", "target": "LevelControl.OnChangeHideMode"})";
    ASSERT_EQ(RunProgram(dir, script, 40, &trace, &err), 0) << err;
    size_t start = trace.find(R"("name":"level_start_6")");
    size_t fail = trace.find(R"("name":"level_fail_6")");
    ASSERT_NE(start, std::string::npos) << trace;
    ASSERT_NE(fail, std::string::npos) << trace;
    EXPECT_LT(start, fail);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vorla::testing
