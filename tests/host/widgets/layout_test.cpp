/*
 * Checks the arithmetic that turns a window and a widget's rect into a box on the screen. The
 * first tests call MakeCanvas and PlaceRect directly with tables of numbers. The later ones build
 * widgets through the fixture and read their boxes back, so scale, safe area, rotation, grid cells
 * and the landscape alternative act together. Coordinates grow to the right and downwards.
 */
#include <gtest/gtest.h>

#include "core/widget_grid.h"
#include "host/widgets/layout.h"
#include "widget_fixture.h"

namespace vorla {
namespace {

// Compares both axes within a thousandth; what names the case in a failure.
void ExpectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

TEST(Layout, CanvasFitsTheReferenceTurnedWithTheWindow) {
    struct Case {
        const char* what;
        Vec2 window;
        SafeInsets safe;
        float scale;
        Vec2 size;
        bool landscape;
    };
    // The scale is the smaller of the two ratios of window to reference, and the size is the
    // window divided by it. For 2560 x 1080 the reference turns to 960 x 540: the ratios are 2.67
    // and 2, so the scale is 2 and the canvas 1280 x 540. Insets come off first: 2040 - 60 - 60 =
    // 1920, again a scale of 2.
    const Case cases[] = {
        {"reference itself", {540, 960}, {}, 1, {540, 960}, false},
        {"twice the reference", {1080, 1920}, {}, 2, {540, 960}, false},
        {"taller phone: extra height", {1080, 2340}, {}, 2, {540, 1170}, false},
        {"wider portrait: extra width", {810, 960}, {}, 1, {810, 960}, false},
        {"landscape desktop", {1280, 720}, {}, 4.0f / 3, {960, 540}, true},
        {"ultra-wide landscape", {2560, 1080}, {}, 2, {1280, 540}, true},
        {"notch and banner", {1080, 2040}, {0, 60, 0, 60}, 2, {540, 960}, false},
    };
    for (const Case& c : cases) {
        const Canvas canvas = MakeCanvas(c.window, c.safe);
        EXPECT_NEAR(canvas.scale, c.scale, 1e-4f) << c.what;
        ExpectNear(canvas.size, c.size, c.what);
        // The origin stays in window pixels and is not divided by the scale.
        ExpectNear(canvas.origin, {c.safe.left, c.safe.top}, c.what);
        EXPECT_EQ(canvas.landscape, c.landscape) << c.what;
    }
}

TEST(Layout, RectFromAnchorsPivotSizeAndOffset) {
    const Box parent{{0, 0}, {540, 960}};
    struct Case {
        const char* what;
        RectSpec spec;
        Box want;
    };
    // Each spec gives anchorMin, anchorMax, pivot, size and offset. Size is added to the span
    // between the anchors: in the inset case 540 - 40 = 500 wide, centred on 270, so x runs from
    // 20 to 520. The pivot is the point of the rect that offset moves from the anchor: at the
    // bottom right, 540 - 10 = 530 is the right edge and 530 - 100 = 430 the left.
    const Case cases[] = {
        {"centred",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {}},
         {{220, 455}, {320, 505}}},
        {"top-left corner with offset",
         {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}},
         {{10, 20}, {110, 70}}},
        {"bottom-right pivot",
         {{1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}},
         {{430, 900}, {530, 950}}},
        {"stretched full width, inset",
         {{0, 0}, {1, 0}, {0.5f, 0}, {-40, 80}, {0, 30}},
         {{20, 30}, {520, 110}}},
        {"stretched both ways", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {}}, {{0, 0}, {540, 960}}},
        {"top bar, pivot on its top",
         {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {200, 60}, {0, 16}},
         {{170, 16}, {370, 76}}},
    };
    for (const Case& c : cases) {
        const Box b = PlaceRect(parent, c.spec);
        ExpectNear(b.min, c.want.min, c.what);
        ExpectNear(b.max, c.want.max, c.what);
    }
}

// One popup and one top-right button, in a phone, a landscape window and under a notch: the
// popup stays centred at its reference size times the scale, the button hugs its corner.
TEST(Layout, WidgetsFollowTheWindowAndItsSafeArea) {
    struct Case {
        const char* what;
        Vec2 window;
        SafeInsets safe;
        Box popup, corner;
    };
    // All three have scale 2, so the popup is 800 pixels wide and the button 160. In portrait the
    // popup starts at 540 - 400 = 140 and the button ends at 1080 - 20 = 1060. The notch takes 120
    // off the top, which leaves 1920 and moves both down by 120.
    const Case cases[] = {
        {"portrait", {1080, 1920}, {}, {{140, 560}, {940, 1360}}, {{900, 20}, {1060, 180}}},
        {"landscape", {1920, 1080}, {}, {{560, 140}, {1360, 940}}, {{1740, 20}, {1900, 180}}},
        {"notch",
         {1080, 2040},
         {0, 120, 0, 0},
         {{140, 680}, {940, 1480}},
         {{900, 140}, {1060, 300}}},
    };
    for (const Case& c : cases) {
        testing::WidgetFixture f(c.window);
        f.layer.SetWindow(c.window, c.safe);
        SceneObject* popup = f.Add("Popup", nullptr, {}, {400, 400});
        auto* pr = popup->GetComponent<WidgetRect>();
        pr->anchorMin = pr->anchorMax = pr->pivot = {0.5f, 0.5f};
        SceneObject* corner = f.Add("Gear", nullptr, {-10, 10}, {80, 80});
        auto* cr = corner->GetComponent<WidgetRect>();
        // Anchor and pivot both sit at the top right, so the offset of -10, 10 is the gap to that
        // corner.
        cr->anchorMin = cr->anchorMax = {1, 0};
        cr->pivot = {1, 0};
        const Box p = f.BoxOf(popup), k = f.BoxOf(corner);
        ExpectNear(p.min, c.popup.min, c.what);
        ExpectNear(p.max, c.popup.max, c.what);
        ExpectNear(k.min, c.corner.min, c.what);
        ExpectNear(k.max, c.corner.max, c.what);
    }
}

TEST(Layout, TurnedContainerCarriesItsChildren) {
    testing::WidgetFixture f;
    SceneObject* wheel = f.Add("Wheel", nullptr, {70, 280}, {400, 400});
    // Pivot and offset change together: 270 - 200 = 70 and 480 - 200 = 280, so the wheel stays
    // where Add put it but now turns about its hub.
    wheel->GetComponent<WidgetRect>()->pivot = {0.5f, 0.5f};
    wheel->GetComponent<WidgetRect>()->offset = {270, 480};
    // A prize at the wheel's top, 40 x 40 centred 150 above the hub.
    SceneObject* prize = f.Add("Prize", wheel, {180, 30}, {40, 40});
    EXPECT_NEAR(f.BoxOf(prize).Center().x, 270, 1e-3f);
    EXPECT_NEAR(f.BoxOf(prize).Center().y, 330, 1e-3f);
    // A quarter turn clockwise puts it to the right of the hub.
    wheel->GetComponent<WidgetRect>()->angle = 90;
    // The prize was 150 above the hub at 270, 480; turned, it is 150 to the right, at 420, 480.
    EXPECT_NEAR(f.BoxOf(prize).Center().x, 420, 1e-3f);
    EXPECT_NEAR(f.BoxOf(prize).Center().y, 480, 1e-3f);
}

TEST(Layout, GridPlacesCellsInReadingOrderAndKeepsScrollInRange) {
    testing::WidgetFixture f;
    SceneObject* g = f.Add("Grid", nullptr, {20, 100}, {500, 400});
    auto* grid = f.With<ScrollGrid>(g);
    grid->cellSize = {150, 180};
    grid->spacing = {10, 10};
    grid->padding = {10, 10};
    std::vector<SceneObject*> items;
    // The offset and size given here have no effect, since the grid places and sizes its children
    // itself.
    for (int i = 0; i < 7; ++i)
        items.push_back(f.Add("Item" + std::to_string(i), g, {999, 999}, {1, 1}));
    // Three columns fit in 500: 10 + 3 * 150 + 2 * 10 = 480.
    ExpectNear(f.BoxOf(items[0]).min, {30, 110}, "first");
    // Columns are 150 + 10 apart: 20 + 10 + 2 * 160 = 350.
    ExpectNear(f.BoxOf(items[2]).min, {350, 110}, "end of row");
    // Rows are 180 + 10 apart: 100 + 10 + 190 = 300.
    ExpectNear(f.BoxOf(items[3]).min, {30, 300}, "second row");
    ExpectNear(f.BoxOf(items[6]).max, {180, 670}, "last cell");
    // Content 3 rows: 10 + 3 * 180 + 2 * 10 + 10 = 580, so at most 180 of scroll.
    grid->scroll = 500;
    f.layer.Refresh();
    EXPECT_FLOAT_EQ(grid->scroll, 180);
    // The first cell moves up by the scroll that was kept, 110 - 180 = -70, not by the 500 asked
    // for.
    ExpectNear(f.BoxOf(items[0]).min, {30, -70}, "scrolled");
    grid->scroll = -5;
    f.layer.Refresh();
    EXPECT_FLOAT_EQ(grid->scroll, 0);
}

// A rect with a landscape alternative is placed by it only on a landscape canvas, turning
// and scaling about its own pivot there; a grid takes its landscape column count with it.
TEST(Layout, ALandscapeCanvasPlacesByTheWideRectAndColumns) {
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        testing::WidgetFixture f(landscape ? Vec2{960, 540} : Vec2{540, 960});
        SceneObject* g = f.Add("Grid", nullptr, {20, 100}, {500, 400});
        auto* r = g->GetComponent<WidgetRect>();
        // Set in both runs, so the portrait one shows that the wide fields are ignored there.
        r->wide = true;
        r->wideAnchorMin = r->wideAnchorMax = {1, 1};
        r->widePivot = {1, 1};
        r->wideSize = {800, 400};
        r->wideOffset = {-20, -20};
        r->wideScale = 0.5f;
        auto* grid = f.With<ScrollGrid>(g);
        grid->cellSize = {150, 180};
        grid->spacing = {10, 10};
        grid->padding = {10, 10};
        grid->wideColumns = 2;
        std::vector<SceneObject*> items;
        for (int i = 0; i < 3; ++i)
            items.push_back(f.Add("Item" + std::to_string(i), g, {999, 999}, {1, 1}));
        const Box box = f.BoxOf(g);
        if (landscape) {
            // 800 x 400 hung from the bottom-right corner, halved about that corner.
            ExpectNear(box.min, {540, 320}, "wide rect");
            ExpectNear(box.max, {940, 520}, "wide rect");
            // With two columns the third cell opens the second row. The halving reaches into the
            // grid: the padding of 10 becomes 5 and the row step of 180 + 10 becomes 95.
            ExpectNear(f.BoxOf(items[2]).min, {540 + 5, 320 + 5 + 95}, "third cell, second row");
        } else {
            ExpectNear(box.min, {20, 100}, "own rect");
            // In portrait wideColumns does not count, so the same cell still fits in the first
            // row, at 20 + 10 + 2 * 160 = 350.
            ExpectNear(f.BoxOf(items[2]).min, {350, 110}, "third cell, first row");
        }
    }
}

}  // namespace
}  // namespace vorla
