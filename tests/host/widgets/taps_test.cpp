/*
 * Sends taps, drags, the wheel and typed text into the widget layer and checks which widget takes
 * them. Screen makes buttons that count their clicks, so a test sees both the layer's answer and
 * the effect. A tap goes to the topmost widget that can take it, and masks, rotation and scrolling
 * change where a widget can be hit. A press and its release are matched by pointer id, so a finger
 * that slides away or drags a grid does not click.
 */
#include <gtest/gtest.h>

#include "core/widget_button.h"
#include "core/widget_grid.h"
#include "core/widget_image.h"
#include "core/widget_mask.h"
#include "core/widget_text_input.h"
#include "widget_fixture.h"

namespace vorla {
namespace {

struct Screen : testing::WidgetFixture {
    int clicks = 0;
    // Clicks go to the given counter, or to clicks if there is none. The listener keeps the
    // pointer, so the counter must outlive the button.
    Button* MakeButton(SceneObject* o, int* counter = nullptr) {
        auto* b = With<Button>(o);
        With<Image>(o);
        b->AddListener([this, counter] { ++(counter ? *counter : clicks); });
        return b;
    }
};

TEST(Taps, TopmostTargetWinsAndSkipsWhatCannotTakeIt) {
    Screen s;
    SceneObject* below = s.Add("Below", nullptr, {100, 100}, {200, 100});
    int belowClicks = 0;
    s.MakeButton(below, &belowClicks);
    SceneObject* above = s.Add("Above", nullptr, {150, 120}, {200, 100});
    Button* top = s.MakeButton(above);

    EXPECT_TRUE(s.layer.TapAt({200, 150}));  // both cover it; the later one is on top
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(belowClicks, 0);
    EXPECT_TRUE(s.layer.TapAt({120, 150}));  // only the one below is there
    EXPECT_EQ(belowClicks, 1);

    // A button that is not interactable lets the tap through to the one below, even though it has
    // an Image; the bare Image of the backdrop further down stops it.
    top->interactable = false;
    EXPECT_TRUE(s.layer.TapAt({200, 150}));
    EXPECT_EQ(belowClicks, 2);
    top->interactable = true;
    above->SetActive(false);
    EXPECT_TRUE(s.layer.TapAt({200, 150}));
    EXPECT_EQ(belowClicks, 3);
    EXPECT_EQ(s.clicks, 1);

    // A popup's backdrop stops taps; a label-only widget (no image) does not.
    SceneObject* backdrop = s.Add("Backdrop", nullptr, {0, 0}, {540, 960});
    auto* img = s.With<Image>(backdrop);
    EXPECT_FALSE(s.layer.TapAt({120, 150}));
    EXPECT_FALSE(s.layer.Tap(*below)) << "a covered button is not tapped by name either";
    // Without raycastTarget the image is still there but no longer takes taps.
    img->raycastTarget = false;
    EXPECT_TRUE(s.layer.Tap(*below));
    EXPECT_EQ(belowClicks, 4);
}

TEST(Taps, MaskClipsHitsOfItsChildren) {
    Screen s;
    SceneObject* window = s.Add("Window", nullptr, {100, 100}, {200, 200});
    s.With<Mask>(window);
    // Spans x 50 to 350, while the mask shows only 100 to 300. The tap at 60 is on the button but
    // outside the mask; the one at 110 is inside both.
    SceneObject* wide = s.Add("Wide", window, {-50, 50}, {300, 50});
    s.MakeButton(wide);
    EXPECT_FALSE(s.layer.TapAt({60, 175})) << "the part outside the mask is not there";
    EXPECT_TRUE(s.layer.TapAt({110, 175}));
    EXPECT_EQ(s.clicks, 1);
}

TEST(Taps, TurnedButtonIsHitWhereItIsDrawn) {
    Screen s;
    SceneObject* wheel = s.Add("Wheel", nullptr, {170, 380}, {200, 200});
    wheel->GetComponent<WidgetRect>()->pivot = {0.5f, 0.5f};
    wheel->GetComponent<WidgetRect>()->offset = {270, 480};
    wheel->GetComponent<WidgetRect>()->angle = 90;
    SceneObject* spoke = s.Add("Spoke", wheel, {90, 0}, {20, 80});  // the top spoke, unturned
    s.MakeButton(spoke);
    // The spoke's centre before the turn, 60 above the hub at 270, 480. A quarter turn clockwise
    // moves it 60 to the right of the hub, to 330, 480.
    EXPECT_FALSE(s.layer.TapAt({270, 420}));
    EXPECT_TRUE(s.layer.TapAt({330, 480}));  // now points right
}

TEST(Taps, PressReleaseClicksOnlyOverTheSameButton) {
    Screen s;
    SceneObject* o = s.Add("Buy", nullptr, {100, 100}, {200, 100});
    Button* b = s.MakeButton(o);
    EXPECT_TRUE(s.layer.PointerDown(3, {150, 150}));
    EXPECT_TRUE(b->pressed);
    s.layer.PointerMove(3, {400, 400});
    EXPECT_FALSE(b->pressed) << "the pressed look leaves with the finger";
    s.layer.PointerMove(3, {160, 150});
    EXPECT_TRUE(b->pressed);
    // Letting go elsewhere cancels the click and clears the pressed look, although the press began
    // on the button.
    EXPECT_FALSE(s.layer.PointerUp(3, {400, 400}));
    EXPECT_EQ(s.clicks, 0);
    EXPECT_FALSE(b->pressed);

    // Two fingers: each release is its own.
    s.layer.PointerDown(1, {150, 150});
    s.layer.PointerDown(2, {600, 600});
    // This finger is lifted over the button but went down elsewhere, so it clicks nothing, and
    // finger 1's press stays alive.
    EXPECT_FALSE(s.layer.PointerUp(2, {150, 150}));
    EXPECT_TRUE(s.layer.PointerUp(1, {150, 150}));
    EXPECT_EQ(s.clicks, 1);

    // A pointer that moves without being down is a mouse hovering.
    s.layer.PointerMove(0, {150, 150});
    EXPECT_TRUE(b->hovered);
    s.layer.PointerMove(0, {10, 10});
    EXPECT_FALSE(b->hovered);
}

TEST(Taps, DragInAGridScrollsInsteadOfClicking) {
    Screen s;
    SceneObject* g = s.Add("Grid", nullptr, {0, 0}, {540, 400});
    auto* grid = s.With<ScrollGrid>(g);
    grid->cellSize = {160, 160};
    grid->columns = 3;
    for (int i = 0; i < 9; ++i)
        s.MakeButton(s.Add("Item", g, {}, {1, 1}));
    s.layer.PointerDown(1, {100, 300});
    s.layer.PointerMove(1, {100, 200});
    // Moving 100 up scrolls by 100 and uses up the press, so the release is no click.
    EXPECT_FALSE(s.layer.PointerUp(1, {100, 200}));
    EXPECT_EQ(s.clicks, 0);
    EXPECT_FLOAT_EQ(grid->scroll, 100);
    s.layer.Wheel({100, 100}, 1000);
    // The wheel asks for 1000 but stops at the end of the content: 24 of padding, 480 for three
    // rows and 24 for two gaps make 528, less the 400 of the grid, which leaves 128.
    EXPECT_FLOAT_EQ(grid->scroll, 12 * 2 + 3 * 160 + 2 * 12 - 400);
    // A small wobble is still a tap.
    s.layer.PointerDown(1, {100, 300});
    s.layer.PointerMove(1, {104, 295});
    EXPECT_TRUE(s.layer.PointerUp(1, {104, 295}));
}

TEST(Taps, TextInputTakesTypingUntilEnterOrATapElsewhere) {
    Screen s;
    SceneObject* field = s.Add("Level", nullptr, {100, 100}, {300, 60});
    auto* input = s.With<TextInput>(field);
    input->contentType = InputContent::Integer;
    input->characterLimit = 4;
    std::vector<std::string> ended;
    input->onEndEdit = [&](const std::string& t) { ended.push_back(t); };

    EXPECT_TRUE(s.layer.TapAt({150, 130}));
    EXPECT_TRUE(input->editing);
    // The letter and the dot are dropped, and the sign counts towards the limit of 4, so -123
    // fills it and 456 is lost.
    s.layer.Text("-1a2.3456");
    EXPECT_EQ(input->text, "-123") << "digits only, a sign only first, and no more than the limit";
    s.layer.Key(NavKey::Backspace);
    // Press ends the edit and reports the text as it stands after Backspace.
    s.layer.Key(NavKey::Press);
    EXPECT_FALSE(input->editing);
    EXPECT_EQ(ended, std::vector<std::string>{"-12"});

    input->contentType = InputContent::Any;
    input->characterLimit = 10;
    input->text = "gold";
    s.layer.TapAt({150, 130});
    // This letter is two bytes in UTF-8, and Backspace must remove both.
    s.layer.Text("\xC3\xA9");  // é
    s.layer.Key(NavKey::Backspace);
    EXPECT_EQ(input->text, "gold") << "a whole character goes at once";
    input->characterLimit = 6;
    // Four letters plus two of these reach the limit of 6, though they take 8 bytes; the third is
    // refused whole.
    s.layer.Text("\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(input->text, "gold\xC3\xA9\xC3\xA9")
        << "the limit counts characters, never half of one";
    // Leaving the field by a tap also reports the end, the second after the one from Press.
    s.layer.TapAt({500, 900});
    EXPECT_EQ(ended.size(), 2u);
}

TEST(Taps, EveryFinishedTapIsReportedWithItsTarget) {
    Screen s;
    SceneObject* play = s.Add("Play", nullptr, {100, 100}, {200, 100});
    s.MakeButton(play);
    SceneObject* panel = s.Add("Panel", nullptr, {100, 400}, {200, 100});
    s.With<Image>(panel);
    std::vector<std::pair<std::string, bool>> seen;
    // A tap that hits nothing arrives with a null target, written here as "-".
    s.layer.onTap = [&](const SceneObject* target, bool handled) {
        seen.emplace_back(target ? target->name : "-", handled);
    };
    s.layer.TapAt({150, 150});
    s.layer.TapAt({150, 450});
    s.layer.TapAt({10, 10});
    s.layer.PointerDown(1, {150, 150});
    // Reported once, as Play and not handled: the target is the button that was pressed, not the
    // panel under the release.
    s.layer.PointerUp(1, {150, 450});  // slid off the button before letting go
    play->SetActive(false);
    // A tap by name on an inactive button fails but is still reported with its target.
    s.layer.Tap(*play);
    const std::vector<std::pair<std::string, bool>> want = {
        {"Play", true}, {"Panel", false}, {"-", false}, {"Play", false}, {"Play", false}};
    EXPECT_EQ(seen, want);
}

}  // namespace
}  // namespace vorla
