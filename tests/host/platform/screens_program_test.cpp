// The screens as the program plays them headless: a whole visit played by taps alone, and
// taps that must not act (a button under a popup, a button not on screen) reported as such.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_test.h"

namespace vorla {
namespace {

class ScreensProgram : public testing::ProgramTest {
protected:
    testing::ProgramResult Play(int level, const std::string& script, double seconds,
                                const std::string& more = "") {
        const std::string data = Quoted(dir_ / "data");
        auto set = RunProgram("prefs set Level " + std::to_string(level) + " --data-dir " + data);
        EXPECT_EQ(set.status, 0) << set.err;
        return RunProgram("--headless --seconds " + std::to_string(seconds) +
                          " --date 2026-03-05 --data-dir " + data + " --script " +
                          Quoted(Write("taps.jsonl", script)) + " --trace - " + more);
    }
};

// The lines of the trace that hold every one of `needles`, in order of the trace.
std::vector<size_t> Where(const std::string& trace, const std::vector<std::string>& needles) {
    std::vector<size_t> at;
    size_t from = 0;
    for (const auto& n : needles) {
        const size_t found = trace.find(n, from);
        at.push_back(found);
        if (found == std::string::npos) break;
        from = found + n.size();
    }
    return at;
}

TEST_F(ScreensProgram, AVisitIsPlayedByTapsFromHomeToHomeAgain) {
    // Level 6 lets the player choose a side: the home tap asks, the free choice comes up
    // after two seconds. The hider is caught, the revive window runs out, and the replay
    // button goes back home.
    auto run = Play(6, R"({"t": 3, "kind": "tap", "target": "PanelStart.BtnTapToStart"}
{"t": 6, "kind": "tap", "target": "Canvas/PopupSelectMode/Card/Default"}
{"t": 8, "kind": "call", "target": "GameManager.OnHideModeDead"}
{"t": 16, "kind": "tap", "target": "PopupLose.BtnClose"}
)",
                    21);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> story = {
        R"("kind":"screen","name":"PanelStart","shown":true)",
        R"("kind":"tap","handled":true,"target":"Canvas/PanelStart/TapToStart")",
        R"("kind":"screen","name":"PanelStart","shown":false)",
        R"("kind":"screen","name":"PopupSelectMode","shown":true)",
        R"("kind":"tap","handled":true,"target":"Canvas/PopupSelectMode/Card/Default")",
        R"("kind":"match","clock":15.0,"event":"start","map":6,"side":"hide")",
        R"("kind":"screen","name":"PanelInGame","shown":true)",
        R"("kind":"screen","name":"PopupSelectMode","shown":false)",
        R"("kind":"screen","name":"PopupLose","shown":true)",
        R"("kind":"tap","handled":true,"target":"Canvas/PopupLose/Card/Close")",
        R"("kind":"screen","name":"PopupLose","shown":false)",
        R"("kind":"scene_load","async":false,"mode":"replace","name":"Loading")",
        R"("kind":"screen","name":"PanelInGame","shown":false)",
        R"("kind":"screen","name":"PanelStart","shown":true)",
    };
    const auto at = Where(run.out, story);
    for (size_t i = 0; i < story.size(); ++i) {
        ASSERT_LT(i, at.size()) << story[i];
        EXPECT_NE(at[i], std::string::npos) << "missing, or out of order: " << story[i];
    }
    EXPECT_EQ(run.out.find(R"("kind":"error")"), std::string::npos) << run.out;
}

TEST_F(ScreensProgram, ACoveredOrHiddenButtonIsNotPressed) {
    auto run = Play(6, R"({"t": 3, "kind": "tap", "target": "Canvas/PanelStart/Setting"}
{"t": 3.5, "kind": "tap", "target": "PanelStart.BtnTapToStart"}
{"t": 4, "kind": "tap", "target": "PopupWin.BtnClaim"}
{"t": 4.5, "kind": "tap", "target": "Canvas/NoSuchPanel"}
)",
                    5);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(R"("kind":"screen","name":"PopupSetting","shown":true)"),
              std::string::npos);
    // Under the settings popup's backdrop the home tap reaches nothing: no error, since the
    // button is there, but not handled, and no match or mode popup comes of it.
    EXPECT_NE(
        run.out.find(R"("kind":"tap","handled":false,"target":"Canvas/PanelStart/TapToStart")"),
        std::string::npos);
    EXPECT_EQ(run.out.find(R"("name":"PopupSelectMode","shown":true)"), std::string::npos);
    EXPECT_EQ(run.out.find(R"(script line 2)"), std::string::npos);
    EXPECT_NE(run.err.find("error: script line 3: nothing to tap at \"PopupWin.BtnClaim\" (not on "
                           "screen)"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("error: script line 4: nothing to tap at \"Canvas/NoSuchPanel\" (no "
                           "object at that path)"),
              std::string::npos)
        << run.err;
}

// The app-open ad the loading screen brings up holds the game under it: the home panel
// comes only once Enter has closed the ad. The interstitial that opening the settings
// brings covers the popup: a tap at its close is not pressed until Enter has closed the ad.
TEST_F(ScreensProgram, ADemoAdCoversTheScreensUntilItIsClosed) {
    auto run = Play(6, R"({"t": 2.5, "kind": "nav", "key": "Press"}
{"t": 3, "kind": "tap", "target": "PanelStart.BtnSetting"}
{"t": 4, "kind": "tap", "target": "PopupSetting.BtnClose"}
{"t": 6.1, "kind": "nav", "key": "Press"}
{"t": 6.5, "kind": "tap", "target": "PopupSetting.BtnClose"}
)",
                    7, "--ads ready");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto at =
        Where(run.out, {R"("event":"displayed","unit":"appopen")",
                        R"("event":"hidden","unit":"appopen")",
                        R"("kind":"screen","name":"PanelStart","shown":true)",
                        R"("event":"displayed","unit":"interstitial")",
                        R"("kind":"tap","handled":false,"target":"Canvas/PopupSetting/Card/Close")",
                        R"("event":"hidden","unit":"interstitial")",
                        R"("kind":"tap","handled":true,"target":"Canvas/PopupSetting/Card/Close")",
                        R"("name":"PopupSetting","shown":false)"});
    EXPECT_NE(at.back(), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(R"("kind":"error")"), std::string::npos) << run.out;
}

TEST_F(ScreensProgram, KeysFromAScriptWalkAndPressTheScreens) {
    // Right focuses the first button of the settings popup, its close cross; Enter presses it.
    auto run = Play(1, R"({"t": 3, "kind": "tap", "target": "PanelStart.BtnSetting"}
{"t": 3.5, "kind": "nav", "key": "Right"}
{"t": 3.6, "kind": "nav", "key": "Press"}
)",
                    4);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto at = Where(run.out, {R"("name":"PopupSetting","shown":true)",
                                    R"("name":"PopupSetting","shown":false)"});
    EXPECT_NE(at.back(), std::string::npos) << run.out;
    auto bad = Play(1, R"({"t": 3, "kind": "nav", "key": "Sideways"})", 4);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("unknown nav key \"Sideways\""), std::string::npos) << bad.err;
    auto noTurn = Play(1, R"({"t": 3, "kind": "wheel", "x": 10, "y": 20})", 4);
    EXPECT_EQ(noTurn.status, 1);
    EXPECT_NE(noTurn.err.find("\"wheel\" needs a number \"notches\""), std::string::npos)
        << noTurn.err;
}

TEST_F(ScreensProgram, AHeadlessRunLaysOutForTheSizeItIsGiven) {
    // In a landscape window the gear still sits in the top right corner: a pointer there
    // opens the settings.
    const auto script = Write("gear.jsonl", R"({"t": 3, "kind": "pointer_down", "x": 910, "y": 48}
{"t": 3.1, "kind": "pointer_up", "x": 910, "y": 48}
)");
    auto run = RunProgram("--headless --seconds 4 --size 960x540 --date 2026-03-05 --data-dir " +
                          Quoted(dir_ / "data") + " --script " + Quoted(script) + " --trace -");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(R"("kind":"tap","handled":true,"target":"Canvas/PanelStart/Setting")"),
              std::string::npos)
        << run.out;
    for (const char* bad : {"5x5", "960", "960x540x2", "99999x10"}) {
        auto refused = RunProgram(std::string("--headless --size ") + bad);
        EXPECT_EQ(refused.status, 2) << bad;
        EXPECT_NE(refused.err.find("--size: expected WxH"), std::string::npos) << refused.err;
    }
    auto windowed = RunProgram("--size 960x540");
    EXPECT_EQ(windowed.status, 2);
    EXPECT_NE(windowed.err.find("--size needs --headless"), std::string::npos) << windowed.err;
}

TEST_F(ScreensProgram, TypedTextGoesIntoTheTappedField) {
    // The debug form's field takes the digits typed after a tap on it; its play button then
    // jumps to that level. Backspace takes the stray digit off again.
    auto run = Play(1, R"({"t": 3, "kind": "tap", "target": "DebugPanel.BtnShowDebugForm"}
{"t": 3.2, "kind": "tap", "target": "DebugPanel.input"}
{"t": 3.3, "kind": "text", "text": "123"}
{"t": 3.4, "kind": "nav", "key": "Backspace"}
{"t": 3.5, "kind": "nav", "key": "Press"}
{"t": 3.6, "kind": "tap", "target": "DebugPanel.BtnPlayTest"}
)",
                    5);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(
        run.out.find(
            R"("kind":"tap","handled":true,"target":"Canvas/PanelStart/DebugPanel/DebugForm/Card/Input")"),
        std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(R"("kind":"pref","key":"Level","value":12)"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find(R"("kind":"error")"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace vorla
