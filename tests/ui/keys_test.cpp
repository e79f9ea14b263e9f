// The shipped screens under keys and a pad, as the input queue hands them over: arrows walk a
// popup's buttons in reading order, the press key clicks the focused one, the back key closes
// the popup, and nothing of the screen below is reached while the popup is up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    for (int i = 0; i < 5; ++i) {
        f.widgets->Take(Nav("Right"));
        order.push_back(FocusedName(f));
    }
    // The close cross sits in the card's top corner, above the three switches; the walk
    // wraps round and never reaches the home panel's buttons under the backdrop.
    EXPECT_EQ(order, (std::vector<std::string>{"Close", "Sound", "Music", "Rate", "Close"}));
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
