/*
 * Drives the widget layer mostly by keys and checks where the focus goes, which button Press and
 * Back set off, and how a grid scrolls along. Panel builds buttons that log their name when
 * clicked, so the tests compare that log and the focused name with what they expect. The last test
 * stands apart: it feeds raw SDL events to NavKeyOf, which turns them into the keys used by the
 * others.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>

#include "core/widget_button.h"
#include "core/widget_grid.h"
#include "core/widget_image.h"
#include "host/widgets/sdl_nav.h"
#include "widget_fixture.h"

namespace vorla {
namespace {

struct Panel : testing::WidgetFixture {
    std::vector<std::string> pressed;
    // The name is copied into the listener, but the log is reached through this, so the Panel must
    // stay where it is while its buttons live.
    Button* Make(const std::string& name, SceneObject* parent, Vec2 at, Vec2 size = {100, 60}) {
        SceneObject* o = Add(name, parent, at, size);
        With<Image>(o);
        auto* b = With<Button>(o);
        b->AddListener([this, name] { pressed.push_back(name); });
        return b;
    }
    // An empty string means that nothing has the focus.
    std::string Focus() const {
        Component* c = layer.Focused();
        return c ? c->Object().name : "";
    }
};

// A home screen: a row of three slightly uneven buttons under a wide one, and a settings
// button alone at the bottom.
TEST(Focus, ArrowsWalkInReadingOrderAndByRows) {
    Panel p;
    // Made first yet last in the walk: the order comes from places on the screen, not from
    // creation.
    p.Make("Settings", nullptr, {400, 800});
    p.Make("Shop", nullptr, {20, 300}, {100, 60});
    p.Make("Spin", nullptr, {220, 310}, {100, 60});  // a little lower, same row
    p.Make("Box", nullptr, {420, 295}, {100, 60});
    p.Make("Play", nullptr, {20, 100}, {500, 120});

    struct Step {
        NavKey key;
        const char* focus;
    };
    // Right and Left wrap around between Settings and Play, while Up on the top row stays put. Up
    // and Down go to the nearest button across: from Settings, centred at x 450, Up finds Box at
    // 470 rather than Spin at 270, and from Play, centred at 270, Down finds Spin.
    const Step steps[] = {
        {NavKey::Right, "Play"},    {NavKey::Right, "Shop"},     {NavKey::Right, "Spin"},
        {NavKey::Right, "Box"},     {NavKey::Right, "Settings"}, {NavKey::Right, "Play"},
        {NavKey::Left, "Settings"}, {NavKey::Up, "Box"},         {NavKey::Left, "Spin"},
        {NavKey::Up, "Play"},       {NavKey::Up, "Play"},        {NavKey::Down, "Spin"},
        {NavKey::Down, "Settings"},
    };
    for (const Step& s : steps) {
        p.layer.Key(s.key);
        EXPECT_EQ(p.Focus(), s.focus);
    }
    EXPECT_TRUE(p.layer.Key(NavKey::Press));
    EXPECT_EQ(p.pressed, std::vector<std::string>{"Settings"});

    // A tap takes the ring away; the next arrow starts again from the first.
    p.layer.TapAt({50, 330});
    EXPECT_EQ(p.Focus(), "");
    // With no focus, Press has nothing to click and reports false.
    EXPECT_FALSE(p.layer.Key(NavKey::Press));
    p.layer.Key(NavKey::Right);
    EXPECT_EQ(p.Focus(), "Play");
}

TEST(Focus, PopupOnTopTakesFocusAndBack) {
    Panel p;
    p.Make("Play", nullptr, {20, 100});
    Button* homeBack = p.Make("Quit", nullptr, {20, 800});
    homeBack->back = true;
    // Covers the whole screen, and its Image is what keeps the buttons beneath out of reach.
    SceneObject* popup = p.Add("Popup", nullptr, {0, 0}, {540, 960});
    p.With<Image>(popup);
    p.Make("Claim", popup, {200, 400});
    // Made after Claim but placed higher, so it is the first to get the focus.
    p.Make("Close", popup, {400, 100})->back = true;

    p.layer.Key(NavKey::Down);
    EXPECT_EQ(p.Focus(), "Close") << "buttons under the popup cannot take the focus";
    p.layer.Key(NavKey::Down);
    EXPECT_EQ(p.Focus(), "Claim");
    // Both Close and Quit answer Back; the one in the popup on top wins.
    EXPECT_TRUE(p.layer.Key(NavKey::Back));
    EXPECT_EQ(p.pressed, std::vector<std::string>{"Close"});

    popup->SetActive(false);
    EXPECT_FALSE(p.layer.Key(NavKey::Press)) << "the focused button went away with its popup";
    EXPECT_TRUE(p.layer.Key(NavKey::Back));
    EXPECT_EQ(p.pressed.back(), "Quit");
    // A button that is not interactable no longer answers Back, so the key goes unhandled.
    homeBack->interactable = false;
    EXPECT_FALSE(p.layer.Key(NavKey::Back));
}

TEST(Focus, WalkingDownAGridScrollsItsItemsIntoView) {
    Panel p;
    SceneObject* g = p.Add("Grid", nullptr, {20, 100}, {500, 400});
    auto* grid = p.With<ScrollGrid>(g);
    // Twelve items in three columns make four rows of 180, at least 720 in all, so the 400 high
    // grid has to scroll.
    grid->cellSize = {150, 180};
    grid->columns = 3;
    for (int i = 0; i < 12; ++i)
        p.Make("Item" + std::to_string(i), g, {}, {1, 1});
    // The first arrow only puts the focus on Item0; the second moves it to Item1. From there each
    // Down adds three, one row.
    p.layer.Key(NavKey::Right);
    p.layer.Key(NavKey::Right);
    EXPECT_EQ(p.Focus(), "Item1");
    for (const char* want : {"Item4", "Item7", "Item10"}) {
        p.layer.Key(NavKey::Down);
        EXPECT_EQ(p.Focus(), want);
        ScreenBox item, area;
        // Lays the widgets out again, so that both boxes reflect the scroll the key has just
        // caused.
        p.layer.Refresh();
        ASSERT_TRUE(p.layer.BoxOf(p.layer.Focused()->Object(), item));
        ASSERT_TRUE(p.layer.BoxOf(*g, area));
        EXPECT_GE(item.min.y, area.min.y) << want;
        EXPECT_LE(item.max.y, area.max.y) << want;
    }
    EXPECT_GT(grid->scroll, 0);
    for (int i = 0; i < 3; ++i)
        p.layer.Key(NavKey::Up);
    EXPECT_EQ(p.Focus(), "Item1");
    EXPECT_FLOAT_EQ(grid->scroll, 0);
}

TEST(Focus, KeysAndPadButtonsMapToWidgetKeys) {
    struct Case {
        uint32_t type;
        // An SDL key symbol or a controller button, depending on type.
        int code;
        std::optional<NavKey> want;
    };
    const Case cases[] = {
        {SDL_KEYDOWN, SDLK_DOWN, NavKey::Down},
        {SDL_KEYDOWN, SDLK_RETURN, NavKey::Press},
        {SDL_KEYDOWN, SDLK_SPACE, NavKey::Press},
        {SDL_KEYDOWN, SDLK_ESCAPE, NavKey::Back},
        {SDL_KEYDOWN, SDLK_AC_BACK, NavKey::Back},
        {SDL_KEYDOWN, SDLK_a, std::nullopt},
        {SDL_KEYUP, SDLK_RETURN, std::nullopt},
        {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT, NavKey::Left},
        {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A, NavKey::Press},
        {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B, NavKey::Back},
        {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_X, std::nullopt},
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = c.type;
        // SDL_Event is a union, so the code must go into the member that its type selects.
        if (c.type == SDL_CONTROLLERBUTTONDOWN) {
            e.cbutton.button = static_cast<uint8_t>(c.code);
        } else {
            e.key.keysym.sym = c.code;
        }
        EXPECT_EQ(NavKeyOf(e), c.want) << c.type << " " << c.code;
    }
}

}  // namespace
}  // namespace vorla
