// The shipped screens under keys and a pad, as the input queue hands them over: arrows walk a
// popup's buttons in reading order, the press key clicks the focused one, the back key closes
// the popup, and nothing of the screen below is reached while the popup is up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/input/host_controls.h"
#include "host/input/input_queue.h"
#include "ui/ui_fixture.h"

namespace vorla::testing {
namespace {

InputEvent Nav(const char* key) {
    InputEvent e;
    e.kind = InputEvent::Kind::Nav;
    e.name = key;
    return e;
}

InputEvent GameKey(Key key) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.key = key;
    return e;
}

std::string FocusedName(UiFixture& f) {
    Component* c = f.widgets->Layer().Focused();
    return c != nullptr ? c->Object().name : "<none>";
}

TEST(Keys, ArrowsWalkTheSettingsPopupInReadingOrderAndBackClosesIt) {
    UiFixture f;
    f.Start();
    ASSERT_TRUE(f.Tap("PanelStart/Setting"));
    ASSERT_TRUE(f.Shown("PopupSetting"));
    std::vector<std::string> order;
    for (int i = 0; i < 6; ++i) {
        f.widgets->Take(Nav("Right"));
        order.push_back(FocusedName(f));
    }
    // The close cross sits in the card's top corner, above the card's four buttons; the walk
    // wraps round and never reaches the home panel's buttons under the backdrop.
    EXPECT_EQ(order, (std::vector<std::string>{"Close", "Sound", "Music", "Controls", "Rate",
                                               "Close"}));
    f.widgets->Take(Nav("Down"));
    EXPECT_EQ(FocusedName(f), "Sound");
    f.widgets->Take(Nav("Up"));
    EXPECT_EQ(FocusedName(f), "Close");

    // Space presses the focused button instead of reaching the match.
    f.widgets->Take(Nav("Down"));
    const std::string before = f.Text("PopupSetting/Card/Sound/Face/Text");
    EXPECT_TRUE(f.widgets->Take(GameKey(Key::Space)));
    f.Frames(1);
    EXPECT_NE(f.Text("PopupSetting/Card/Sound/Face/Text"), before);

    // Escape closes the popup (its close button is the back button) and is not the game's.
    EXPECT_TRUE(f.widgets->Take(GameKey(Key::Escape)));
    f.Frames(1);
    EXPECT_FALSE(f.Shown("PopupSetting"));
    // With no popup and no back button on the home panel, Escape is the game's again.
    EXPECT_FALSE(f.widgets->Take(GameKey(Key::Escape)));
}

// Enter on a binding's button of the Controls page is one press: it starts that rebinding,
// which then waits for the next key. It is neither taken as the new key itself nor, when
// Enter is the game's Space, a second press; and the bindings stay as they were.
TEST(Keys, EnterOnABindingStartsItsRebindingAndNothingElse) {
    using Device = InputEvent::Device;
    for (const bool enterIsSpace : {false, true}) {
        SCOPED_TRACE(enterIsSpace ? "Space rebound to Enter" : "default bindings");
        UiFixture f;
        f.Start();
        HostControls controls;
        InputQueue queue{f.input};
        queue.controls = &controls;
        queue.screens = [&f](const InputEvent& e) { return f.widgets->Take(e); };
        f.rt->AddService<Controls>(&controls);
        // A key as the window sends it: its walking step, if it has one, then the key by name.
        auto press = [&](const char* code, const char* step) {
            if (step != nullptr) queue.Push(Nav(step));
            queue.Push(InputEvent::ButtonOf(Device::Keyboard, code, true));
            queue.Apply();
            queue.Push(InputEvent::ButtonOf(Device::Keyboard, code, false));
            queue.Apply();
        };
        if (enterIsSpace) {
            controls.BeginRebind(Device::Keyboard, Action::Space, 0);
            press("Return", nullptr);
            ASSERT_EQ(controls.Binding(Device::Keyboard, Action::Space, 0), "Return");
        }
        const std::string before = ControlsJson(controls.Current());
        ASSERT_TRUE(f.Tap("PanelStart/Setting"));
        f.Frames(1);
        ASSERT_TRUE(f.Tap("PopupSetting/Card/Controls"));
        f.Frames(1);
        for (int i = 0; i < 12 && FocusedName(f) != "Key0"; ++i) {
            queue.Push(Nav("Right"));
            queue.Apply();
        }
        ASSERT_EQ(FocusedName(f), "Key0");
        ASSERT_EQ(f.widgets->Layer().Focused()->Object().Parent()->name, "Up");
        const int touches = f.clicks.touches;

        press("Return", "Press");
        f.Frames(1);
        EXPECT_EQ(f.clicks.touches, touches + 1);
        EXPECT_TRUE(controls.Rebinding());
        EXPECT_EQ(ControlsJson(controls.Current()), before);
        EXPECT_EQ(f.Text("PopupSetting/Controls/Title"), "PRESS A KEY (ESC CANCELS)");

        press("K", nullptr);
        f.Frames(1);
        EXPECT_FALSE(controls.Rebinding());
        EXPECT_EQ(controls.Binding(Device::Keyboard, Action::Up, 0), "K");
        EXPECT_EQ(controls.Binding(Device::Keyboard, Action::Space, 0),
                  enterIsSpace ? "Return" : "Space");
        EXPECT_EQ(f.clicks.touches, touches + 1);
    }
}

TEST(Keys, TheArrowsSteerOnlyWhileNoPopupCoversTheMatch) {
    UiFixture f;
    f.Start();
    // The home panel is one big button: the keys are the screens'.
    EXPECT_TRUE(f.widgets->HoldsKeys());
    f.Find("PanelStart")->SetActive(false);
    f.Ui().ShowPanelInGame();
    f.Frames(1);
    EXPECT_FALSE(f.widgets->HoldsKeys());
    f.Ui().OnShowPopupLose(false);
    f.Frames(1);
    EXPECT_TRUE(f.widgets->HoldsKeys());
}

TEST(Keys, ScriptTargetsByPathAndByFieldResolveToTheSameButton) {
    UiFixture f;
    f.Start();
    f.widgets.reset();
    f.widgets = std::make_unique<RuntimeWidgets>(*f.rt, f.drawer, &f.registry);
    std::string problem;
    SceneObject* byField = f.widgets->Resolve("PanelStart.BtnSetting", &problem);
    EXPECT_EQ(byField, f.Find("PanelStart/Setting")) << problem;
    EXPECT_EQ(f.widgets->Resolve("Canvas/PanelStart/Setting", &problem), byField);
    struct Case {
        const char* target;
        const char* problem;
    };
    for (const Case& c : {Case{"PanelStart.NoSuchField", "PanelStart has no reference field"},
                          Case{"PanelStart.TxtGold", ""},  // a label's object is a target too
                          Case{"PopupWin.BtnClaim", ""},
                          Case{"Canvas/PanelStart/Nope", "no object at that path"},
                          Case{"UIManager.ImgHideIcons", "UIManager has no reference field"}}) {
        problem.clear();
        SceneObject* o = f.widgets->Resolve(c.target, &problem);
        EXPECT_EQ(o == nullptr, *c.problem != '\0') << c.target;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.target << ": " << problem;
    }
    // A hidden button is named but not on screen; a covered one is tapped and refused.
    EXPECT_FALSE(f.widgets->ScriptTap("PopupWin.BtnClaim", &problem));
    EXPECT_NE(problem.find("not on screen"), std::string::npos) << problem;
    ASSERT_TRUE(f.Tap("PanelStart/Setting"));
    problem.clear();
    EXPECT_TRUE(f.widgets->ScriptTap("PanelStart.BtnSetting", &problem));
    EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace vorla::testing
