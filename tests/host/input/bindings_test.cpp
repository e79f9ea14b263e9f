// The player's bindings: keys through them, rebinding by pressing, the swap that keeps every
// action reachable, and the file they live in.
#include "host/input/bindings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/input/host_controls.h"
#include "host/input/input_queue.h"

namespace vorla {
namespace {

using Device = InputEvent::Device;

struct Keys {
    HostControls controls;
    InputState state;
    InputQueue queue{state};
    Keys() { queue.controls = &controls; }
    void Press(const char* code, bool down = true, Device device = Device::Keyboard) {
        state.NewFrame();
        queue.Push(InputEvent::ButtonOf(device, code, down));
        queue.Apply();
    }
    float X() const { return state.Horizontal("Movement"); }
    float Y() const { return state.Vertical("Movement"); }
};

TEST(Bindings, KeysThroughTheDefaultBindings) {
    struct Case {
        const char* code;
        Device device;
        float x, y;
        bool space, escape;
    };
    const Case cases[] = {
        {"W", Device::Keyboard, 0, 1, false, false},
        {"Up", Device::Keyboard, 0, 1, false, false},
        {"A", Device::Keyboard, -1, 0, false, false},
        {"Right", Device::Keyboard, 1, 0, false, false},
        {"Space", Device::Keyboard, 0, 0, true, false},
        {"Escape", Device::Keyboard, 0, 0, false, true},
        {"Q", Device::Keyboard, 0, 0, false, false},
        {"dpdown", Device::Gamepad, 0, -1, false, false},
        {"a", Device::Gamepad, 0, 0, true, false},
        {"back", Device::Gamepad, 0, 0, false, true},
        // A pad's name on the keyboard means nothing.
        {"dpup", Device::Keyboard, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        Keys k;
        k.Press(c.code, true, c.device);
        EXPECT_FLOAT_EQ(k.X(), c.x) << c.code;
        EXPECT_FLOAT_EQ(k.Y(), c.y) << c.code;
        EXPECT_EQ(k.state.KeyDown(Key::Space), c.space) << c.code;
        EXPECT_EQ(k.state.KeyDown(Key::Escape), c.escape) << c.code;
        k.Press(c.code, false, c.device);
        EXPECT_FLOAT_EQ(k.X(), 0.0f) << c.code;
        EXPECT_FLOAT_EQ(k.Y(), 0.0f) << c.code;
    }
}

TEST(Bindings, HeldKeysCombineAndAPauseLetsThemGo) {
    Keys k;
    k.Press("W");
    k.Press("Up");  // two keys of one action: still one push
    k.Press("D");
    EXPECT_NEAR(k.X(), 0.70710677f, 1e-6);
    k.Press("W", false);
    EXPECT_NEAR(k.Y(), 0.70710677f, 1e-6);  // Up is still held
    InputEvent away;
    away.kind = InputEvent::Kind::Pause;
    k.queue.Push(away);
    k.queue.Apply();
    EXPECT_FLOAT_EQ(k.X(), 0.0f);
    EXPECT_FLOAT_EQ(k.Y(), 0.0f);
}

TEST(Bindings, RebindingTakesTheNextKeyAndSwapsOnAConflict) {
    Keys k;
    k.controls.BeginRebind(Device::Keyboard, Action::Up, 0);
    EXPECT_TRUE(k.controls.Rebinding());
    k.Press("I");  // taken for the binding, not walked on
    EXPECT_FLOAT_EQ(k.Y(), 0.0f);
    EXPECT_FALSE(k.controls.Rebinding());
    EXPECT_EQ(k.controls.Binding(Device::Keyboard, Action::Up, 0), "I");
    k.Press("I", false);
    k.Press("I");
    EXPECT_FLOAT_EQ(k.Y(), 1.0f);
    k.Press("I", false);

    // Space goes to Left: Left's old A goes to Space, so both still have a key.
    k.controls.BeginRebind(Device::Keyboard, Action::Left, 0);
    k.Press("Space");
    EXPECT_EQ(k.controls.Binding(Device::Keyboard, Action::Left, 0), "Space");
    EXPECT_EQ(k.controls.Binding(Device::Keyboard, Action::Space, 0), "A");
    k.Press("Space", false);
    k.Press("A");
    EXPECT_TRUE(k.state.KeyDown(Key::Space));
    EXPECT_FLOAT_EQ(k.X(), 0.0f);

    // Escape gives up; a press of the other device is swallowed and the wait goes on.
    k.controls.BeginRebind(Device::Gamepad, Action::Space, 0);
    k.Press("X");
    EXPECT_TRUE(k.controls.Rebinding());
    k.Press("Escape");
    EXPECT_FALSE(k.controls.Rebinding());
    EXPECT_FALSE(k.state.KeyDown(Key::Escape));
    EXPECT_EQ(k.controls.Binding(Device::Gamepad, Action::Space, 0), "a");

    k.controls.ResetBindings();
    EXPECT_EQ(k.controls.Current(), Bindings());
}

// The translator sends a key's walking step just before the key itself: when the screens
// used the step, that key is theirs and is no second press. A step alone (an arrow held
// down repeats it) leaves the next key as it is: a game key pressed meanwhile counts.
TEST(Bindings, AWalkingStepTakesItsOwnKeyAndNoOther) {
    Keys k;
    int pressed = 0;
    k.queue.screens = [&pressed](const InputEvent& e) {
        if (e.kind == InputEvent::Kind::Key) ++pressed;
        return e.kind == InputEvent::Kind::Key || e.kind == InputEvent::Kind::Nav;
    };
    k.controls.BeginRebind(Device::Keyboard, Action::Space, 1);
    k.Press("Return");
    k.Press("Return", false);
    ASSERT_EQ(k.controls.Binding(Device::Keyboard, Action::Space, 1), "Return");
    auto step = [&k](const char* name) {
        InputEvent e;
        e.kind = InputEvent::Kind::Nav;
        e.name = name;
        k.queue.Push(e);
    };
    step("Press");
    k.Press("Return");  // Enter pressed the focused button through its step
    k.Press("Return", false);
    EXPECT_EQ(pressed, 0);
    step("Down");
    step("Down");  // held
    k.Press("Space");
    EXPECT_EQ(pressed, 1);
    k.Press("Space", false);
    step("Up");
    k.Press("a", true, Device::Gamepad);
    EXPECT_EQ(pressed, 2);
}

TEST(Bindings, ASwapThatWouldLeaveAnActionWithoutAKeyIsRefused) {
    Bindings b;
    // Escape's empty second slot may not take Space's only key.
    EXPECT_FALSE(b.Rebind(Device::Keyboard, Action::Escape, 1, "Space"));
    EXPECT_EQ(b.Get(Device::Keyboard, Action::Space, 0), "Space");
    // Into an empty slot a free key goes; one of an action with two keys moves.
    EXPECT_TRUE(b.Rebind(Device::Keyboard, Action::Space, 1, "Return"));
    EXPECT_TRUE(b.Rebind(Device::Keyboard, Action::Escape, 1, "Return"));
    EXPECT_EQ(b.Get(Device::Keyboard, Action::Space, 1), "");
    EXPECT_EQ(b.Find(Device::Keyboard, "Return"), Action::Escape);
    // The other slot of the same action: the two change places.
    EXPECT_TRUE(b.Rebind(Device::Keyboard, Action::Up, 0, "Up"));
    EXPECT_EQ(b.Get(Device::Keyboard, Action::Up, 1), "W");
}

class ControlsFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("vorla-controls-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        file_ = dir_ / "controls.json";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const std::string& text) { std::ofstream(file_) << text; }
    std::filesystem::path dir_;
    std::filesystem::path file_;
};

TEST_F(ControlsFile, WhatIsSavedIsLoadedAndAMissingFileIsTheDefaults) {
    std::string problem;
    EXPECT_EQ(LoadControlsFile(file_, &problem), Bindings());
    EXPECT_EQ(problem, "");
    HostControls c(Bindings(), file_);
    c.SetAlerts(false);
    c.BeginRebind(Device::Gamepad, Action::Escape, 1);
    EXPECT_TRUE(c.TakeForRebind(InputEvent::ButtonOf(Device::Gamepad, "y", true)));
    const Bindings loaded = LoadControlsFile(file_, &problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(loaded, c.Current());
    EXPECT_FALSE(loaded.alerts);
    EXPECT_EQ(loaded.Get(Device::Gamepad, Action::Escape, 1), "y");
}

TEST_F(ControlsFile, ADamagedFileIsReportedMovedAsideAndTheDefaultsUsed) {
    const std::pair<const char*, const char*> cases[] = {
        {"{\"keyboard\": {\"up\": [\"W\"", "invalid JSON"},
        {"[1, 2]", "expected a JSON object"},
        {R"({"keyboard": {"jump": ["J"]}})", "unknown action \"jump\" in \"keyboard\""},
        {R"({"keyboard": {"up": ["S"]}})", "\"S\" is bound twice in \"keyboard\""},
        {R"({"gamepad": {"up": ["W"]}})", "unknown pad button \"W\""},
        {R"({"keyboard": {"up": []}})", "\"keyboard.up\" must be a list of 1 or 2 keys"},
        {R"({"alerts": "yes"})", "\"alerts\" must be true or false"},
    };
    for (const auto& [text, reason] : cases) {
        Write(text);
        std::string problem;
        EXPECT_EQ(LoadControlsFile(file_, &problem), Bindings()) << text;
        EXPECT_EQ(problem, "controls: " + file_.string() + ": " + reason +
                               "; using the default controls (the file was moved to " +
                               file_.string() + ".bad)")
            << text;
        EXPECT_FALSE(std::filesystem::exists(file_));
        std::ifstream aside(file_.string() + ".bad");
        std::stringstream kept;
        kept << aside.rdbuf();
        EXPECT_EQ(kept.str(), text);  // nothing of the player's is lost
    }
}

}  // namespace
}  // namespace vorla
