// Draws small screens through the real GL path (offscreen, no display needed) and checks the
// colours at the layout's rects.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../widgets/widget_fixture.h"
#include "core/widget_button.h"
#include "core/widget_image.h"
#include "core/widget_label.h"
#include "core/widget_skeleton.h"
#include "host/widgets/widget_drawer.h"

namespace vorla {
namespace {

struct Rgba {
    int r, g, b, a;
};

// Ties the widget layer to an offscreen drawer. Add the widgets first, then call Draw, then read
// colours with At. The pixel buffer is empty until the first Draw and holds just the latest frame,
// so a colour needed for a before-and-after comparison has to be read before the next Draw.
struct Drawn : testing::WidgetFixture {
    ImGuiWidgetDrawer drawer;
    std::vector<uint8_t> pixels;
    int w, h;

    explicit Drawn(int width = 270, int height = 480)
        : WidgetFixture({float(width), float(height)}), w(width), h(height) {
        std::string error;
        EXPECT_TRUE(drawer.OpenOffscreen(w, h, error)) << error;
        // Opaque black is the background, so a black reading in these tests means that nothing was
        // drawn at that point.
        drawer.clear = {0, 0, 0, 1};
    }
    void Draw() {
        ASSERT_NE(drawer.Surface(), nullptr);
        drawer.Draw(layer.Refresh());
        drawer.Surface()->ReadPixels(pixels);
    }
    Rgba At(Vec2 p) const {
        // Pixels lie row by row from the top, four bytes each, and fractions of a pixel are cut
        // off. In a 270 wide window the point (10.5, 2) gives (2 * 270 + 10) * 4 = 2200.
        const size_t i = (static_cast<size_t>(p.y) * w + static_cast<size_t>(p.x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    // A point inside a widget, as fractions of its laid-out box.
    Vec2 In(SceneObject* o, float fx, float fy) {
        // The box is laid out again on each call, so the point follows a widget that has moved.
        // Fractions outside 0 to 1 are allowed and give points beside the widget.
        const Box b = BoxOf(o);
        return {b.min.x + b.Size().x * fx, b.min.y + b.Size().y * fy};
    }
};

// Compares red, green and blue within the tolerance. Alpha is not compared, so the alpha in an
// expected colour has no effect.
void ExpectColour(Rgba got, Rgba want, const char* what, int tolerance = 6) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

TEST(Drawing, FillsCoverTheirShareOfTheRect) {
    // The window is half the reference, so every reference unit is half a pixel.
    Drawn d;
    auto fill = [&](const char* name, Vec2 at, Vec2 size, FillMethod method, float amount,
                    const char* sprite = "") {
        SceneObject* o = d.Add(name, nullptr, at, size);
        auto* img = d.With<Image>(o);
        img->color = {1, 0, 0, 1};
        img->sprite = sprite;
        img->fillMethod = method;
        // The amount is passed on as given, even 7 or -1, so limiting it to the range 0 to 1 is
        // left to the code under test.
        img->fillAmount = amount;
        return o;
    };
    // On screen this box runs from x 10 to 210, so a quarter fills up to x 60. The probes at 0.1
    // and 0.4 fall at x 30 and x 90, well clear of the edge.
    SceneObject* h = fill("Horizontal", {20, 20}, {400, 80}, FillMethod::Horizontal, 0.25f);
    // The box covers y 70 to 270 in pixels and the lower half, from 170, is filled. The probes at
    // 0.8 and 0.2 read y 230 and y 110.
    SceneObject* v = fill("Vertical", {20, 140}, {80, 400}, FillMethod::Vertical, 0.5f);
    // A quarter is the 90 degrees from twelve to three o'clock. The probes sit on the diagonals,
    // 45 degrees from either edge of the fill and about 0.28 of the side from the centre, so they
    // stay inside the circle.
    SceneObject* r = fill("Radial", {160, 140}, {300, 300}, FillMethod::Radial, 0.25f, "circle");
    SceneObject* over = fill("Overfull", {20, 600}, {400, 80}, FillMethod::Horizontal, 7);
    SceneObject* none = fill("Empty", {20, 720}, {400, 80}, FillMethod::Horizontal, -1);
    d.Draw();
    const Rgba red{255, 0, 0, 255}, black{0, 0, 0, 255};
    ExpectColour(d.At(d.In(h, 0.1f, 0.5f)), red, "horizontal, inside the quarter");
    ExpectColour(d.At(d.In(h, 0.4f, 0.5f)), black, "horizontal, past the quarter");
    ExpectColour(d.At(d.In(v, 0.5f, 0.8f)), red, "vertical grows from the bottom");
    ExpectColour(d.At(d.In(v, 0.5f, 0.2f)), black, "vertical, top half empty");
    ExpectColour(d.At(d.In(r, 0.7f, 0.3f)), red, "radial: first quarter clockwise from noon");
    ExpectColour(d.At(d.In(r, 0.3f, 0.3f)), black, "radial: last quarter still empty");
    ExpectColour(d.At(d.In(r, 0.7f, 0.7f)), black, "radial: second quarter empty");
    ExpectColour(d.At(d.In(over, 0.95f, 0.5f)), red, "an amount above 1 fills it all");
    ExpectColour(d.At(d.In(none, 0.05f, 0.5f)), black, "a negative amount fills nothing");
}

TEST(Drawing, LabelDrawsOutlinedTextInsideItsRect) {
    Drawn d;
    SceneObject* panel = d.Add("Panel", nullptr, {20, 20}, {500, 200});
    // Blue behind the label keeps the counts apart: it fails the white test on red and green, and
    // the dark test on blue.
    d.With<Image>(panel)->color = {0, 0, 1, 1};
    SceneObject* text = d.Add("Gold", panel, {150, 40}, {200, 120});
    auto* l = d.With<Label>(text);
    l->text = "888";
    l->fontSize = 80;
    l->color = {1, 1, 1, 1};
    l->outlineColor = {0, 0, 0, 1};
    l->outlineWidth = 6;
    d.Draw();
    // White glyphs with a black border inside the label's rect, plain blue around it.
    const Box b = d.BoxOf(text);
    int white = 0, dark = 0;
    float minX = 1e9f, maxX = -1e9f;
    for (int y = static_cast<int>(b.min.y); y < static_cast<int>(b.max.y); ++y) {
        for (int x = static_cast<int>(b.min.x); x < static_cast<int>(b.max.x); ++x) {
            const Rgba c = d.At({float(x), float(y)});
            // The strict limits leave out the blended pixels along the glyph edges, so just solid
            // fill and solid outline are counted.
            if (c.r > 230 && c.g > 230 && c.b > 230) {
                ++white;
                minX = std::min(minX, float(x));
                maxX = std::max(maxX, float(x));
            }
            if (c.r < 20 && c.g < 20 && c.b < 20) ++dark;
        }
    }
    EXPECT_GT(white, 100);
    EXPECT_GT(dark, 100) << "the outline";
    // The midpoint between the leftmost and rightmost white columns stands for the middle of the
    // text.
    EXPECT_NEAR((minX + maxX) / 2, b.Center().x, 3) << "centred by default";
    // The probe is at x 22.5 in pixels, while the label's rect starts at x 85, so neither glyph
    // nor outline can reach it.
    ExpectColour(d.At(d.In(panel, 0.05f, 0.5f)), {0, 0, 255, 255}, "panel beside the text");
}

TEST(Drawing, ButtonShowsNormalPressedAndDisabledLooks) {
    Drawn d;
    auto button = [&](const char* name, float y, const char* sprite) {
        SceneObject* o = d.Add(name, nullptr, {40, y}, {400, 120});
        auto* img = d.With<Image>(o);
        img->color = {0.2f, 0.8f, 0.4f, 1};
        img->sprite = sprite;
        return d.With<Button>(o);
    };
    Button* normal = button("Normal", 40, "");
    Button* pressed = button("Pressed", 200, "");
    Button* disabled = button("Disabled", 360, "");
    Button* chunky = button("Chunky", 520, "button");
    disabled->interactable = false;
    // The pointer goes down before the frame is drawn and is never released, so the button is
    // still held when its colour is read.
    d.layer.PointerDown(1, d.In(&pressed->Object(), 0.5f, 0.5f));
    d.Draw();
    const Vec2 mid = d.In(&normal->Object(), 0.5f, 0.5f);
    // The image colour in bytes: 0.2, 0.8 and 0.4 times 255 give 51, 204 and 102.
    ExpectColour(d.At(mid), {51, 204, 102, 255}, "normal");
    const Rgba p = d.At(d.In(&pressed->Object(), 0.2f, 0.5f));
    // Pressing scales each channel to about 0.85 of normal, for example 204 to 173.
    ExpectColour(p, {43, 173, 87, 255}, "pressed is darker", 8);
    const Rgba g = d.At(d.In(&disabled->Object(), 0.5f, 0.5f));
    // The normal colour has 153 between red and green, so a gap under 50 shows that most of the
    // colour is gone.
    EXPECT_LT(std::abs(g.r - g.g), 50) << "disabled is nearly grey";
    EXPECT_LT(std::abs(g.g - g.b), 50) << "disabled is nearly grey";

    // The chunky button's face sinks onto its lip while pressed.
    const Vec2 top = d.In(&chunky->Object(), 0.5f, 0.08f);
    const Rgba up = d.At(top);
    d.layer.PointerDown(2, d.In(&chunky->Object(), 0.5f, 0.5f));
    d.Draw();
    const Rgba down = d.At(top);
    EXPECT_GT(up.g, 150) << "the face is at the top";
    // Behind the button is just the black clear colour, so a low green value means the face has
    // left this pixel.
    EXPECT_LT(down.g, 60) << "pressed, the top shows what is behind";
}

// A turned widget is drawn where the hit test finds it, and its child turns with it.
TEST(Drawing, TurnedWidgetsDrawWhereTheyAreHit) {
    Drawn d;
    SceneObject* bar = d.Add("Bar", nullptr, {70, 440}, {400, 80});
    // Turning happens about the pivot. With the pivot at the centre the offset has to name the
    // centre too: {70, 440} plus half of {400, 80} is {270, 480}, so the bar keeps its place and
    // turns on the spot.
    bar->GetComponent<WidgetRect>()->pivot = {0.5f, 0.5f};
    bar->GetComponent<WidgetRect>()->offset = {270, 480};
    bar->GetComponent<WidgetRect>()->angle = 90;
    d.With<Image>(bar)->color = {1, 0, 0, 1};
    d.With<Button>(bar);
    SceneObject* tip = d.Add("Tip", bar, {360, 0}, {40, 80});  // the bar's right end, unturned
    d.With<Image>(tip)->color = {0, 1, 0, 1};
    d.Draw();
    const Box b = d.BoxOf(bar);
    const Vec2 c = b.Center();
    // After the turn the box is 40 by 200 pixels, so its y size is the bar's length. 0.45 of it is
    // 90 pixels, which is the middle of the tip, as the tip covers the last 20 of the 100 pixels
    // from centre to end.
    const float halfLong = 0.45f * b.Size().y;
    const Vec2 alongBar = c + Vec2{0, -halfLong * 0.6f};  // turned upright: it runs up and down
    // 54 pixels to the side is past the turned bar's half width of 20 but within its former half
    // length of 100. A bar drawn or hit without its turn would therefore show up here.
    const Vec2 beside = c + Vec2{halfLong * 0.6f, 0};
    ExpectColour(d.At(alongBar), {255, 0, 0, 255}, "the bar, turned upright");
    ExpectColour(d.At(beside), {0, 0, 0, 255}, "where it lay before turning");
    // HandlerAt gives zero or more where a widget takes the tap and a negative number where none
    // does.
    EXPECT_GE(d.layer.Tree().HandlerAt(alongBar), 0);
    EXPECT_LT(d.layer.Tree().HandlerAt(beside), 0);
    // A quarter turn clockwise takes the right end to the bottom.
    ExpectColour(d.At(c + Vec2{0, halfLong}), {0, 255, 0, 255}, "the tip, turned with it");
}

// Icons are drawn once per size and copied after: a copy elsewhere, or tinted, or in a later
// frame must look exactly like the first.
TEST(Drawing, IconCopiesMatchTheFirstDrawing) {
    Drawn d;
    auto coin = [&](const char* name, Vec2 at, Color tint) {
        SceneObject* o = d.Add(name, nullptr, at, {120, 120});
        auto* img = d.With<Image>(o);
        img->sprite = "coin";
        img->color = tint;
        return o;
    };
    SceneObject* a = coin("A", {20, 20}, Color::White());
    SceneObject* b = coin("B", {300, 20}, Color::White());
    SceneObject* dim = coin("Dim", {20, 300}, {0.5f, 0.5f, 0.5f, 1});
    d.Draw();
    // The second frame replaces the first in the pixel buffer, so the readings below show A itself
    // after its icon has already been drawn once.
    d.Draw();
    for (Vec2 f : {Vec2{0.5f, 0.5f}, Vec2{0.3f, 0.3f}, Vec2{0.62f, 0.7f}, Vec2{0.12f, 0.5f}}) {
        // Both icons start on whole pixels, at x 10 and x 150, and have the same size, so the same
        // fraction reads the same spot of the picture and a tolerance of 2 is enough.
        const Rgba pa = d.At(d.In(a, f.x, f.y)), pb = d.At(d.In(b, f.x, f.y));
        const Rgba pd = d.At(d.In(dim, f.x, f.y));
        ExpectColour(pb, pa, "the same icon elsewhere", 2);
        // The expected value is halved in whole numbers, so 151 becomes 75. The tolerance of 3
        // takes up that rounding.
        ExpectColour(pd, {pa.r / 2, pa.g / 2, pa.b / 2, 255}, "tinted to half", 3);
    }
    // A fixed colour is needed as well: three icons that all failed to draw would be equally black
    // and pass the comparisons above.
    ExpectColour(d.At(d.In(a, 0.5f, 0.5f)), {240, 150, 20, 255}, "the coin's deep gold mark", 20);
}

// A skin's portrait arrives as a GL texture under a sprite name and is drawn tinted in its rect.
TEST(Drawing, TextureSpriteShowsItsPicture) {
    Drawn d;
    SceneObject* o = d.Add("Portrait", nullptr, {100, 100}, {200, 200});
    auto* img = d.With<Image>(o);
    img->sprite = "skin_body_3";
    img->color = {1, 1, 0.5f, 1};
    d.Draw();  // puts the surface's context in place
    const uint8_t magenta[4] = {255, 0, 255, 255};
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // GL's default minifying filter reads mipmaps. With just level 0 uploaded the texture would be
    // incomplete, so a filter without mipmaps has to be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, magenta);
    // The name has to match the image's sprite, which is how the next Draw finds the picture. The
    // GL texture number is widened to pointer size before it becomes the void pointer that the
    // painter takes.
    d.drawer.Painter().SetTextureSprite("skin_body_3",
                                        reinterpret_cast<void*>(static_cast<intptr_t>(tex)));
    d.Draw();
    // Each channel is multiplied by the tint: magenta's blue of 255 times 0.5 gives 127.5, taken
    // as 128.
    ExpectColour(d.At(d.In(o, 0.5f, 0.5f)), {255, 0, 128, 255}, "the picture, tinted");
    ExpectColour(d.At(d.In(o, 1.2f, 0.5f)), {0, 0, 0, 255}, "nothing beside it");
    glDeleteTextures(1, &tex);
}

TEST(Drawing, ASkeletonDrawsEachBoneWhereItsPoseSaysAndNotWhereItFaded) {
    // A 400-unit view is 200 pixels; its 100-unit design box makes 2 pixels a skeleton unit.
    Drawn d;
    SceneObject* o = d.Add("Chest", nullptr, {70, 280}, {400, 400});
    auto* view = d.With<SkeletonView>(o);
    SkeletonData s;
    s.name = "dot";
    // The second value is the parent's index, with -1 for the root, so both circles hang from bone
    // 0. The dot's 30 units are 60 pixels, or 0.3 of the 200 pixel view, which is where the 0.3 in
    // the probes comes from.
    s.bones = {{"root", -1, {}},
               {"dot", 0, {{30, 0}, 0, {1, 1}, 1}, "circle", {20, 20}, {0.5f, 0.5f}, {1, 0, 0, 1}},
               {"ghost", 0, {{-30, 0}, 0, {1, 1}, 0}, "circle", {20, 20}, {0.5f, 0.5f}, {0, 1, 0, 1}}};
    SkeletonClip turn;
    turn.name = "turn";
    // The track turns bone 0, the root, from 0 to 90 degrees between times 0 and 1. The dot has no
    // track of its own and moves because its parent carries it round.
    turn.tracks = {{0, BoneChannel::Rotate, {{0, {0, 0}}, {1, {90, 0}}}}};
    s.clips = {turn};
    view->SetData(&s);
    view->SetAnimation(0, "turn", false);
    const Rgba red{255, 0, 0, 255}, black{0, 0, 0, 255};
    d.Draw();
    ExpectColour(d.At(d.In(o, 0.5f + 0.3f, 0.5f)), red, "at rest the dot sits right of the centre");
    ExpectColour(d.At(d.In(o, 0.5f - 0.3f, 0.5f)), black, "a bone at alpha 0 draws nothing");
    // This reaches the last key at time 1, where the turn is the full 90 degrees and the dot's
    // {30, 0} points straight down.
    view->Advance(1);
    d.Draw();
    ExpectColour(d.At(d.In(o, 0.5f, 0.5f + 0.3f)), red, "a quarter turn clockwise: below");
    ExpectColour(d.At(d.In(o, 0.5f + 0.3f, 0.5f)), black, "and gone from the right");
    // Disabled buttons grey their pictures, never a skeleton on them.
    d.With<Button>(o)->interactable = false;
    d.Draw();
    ExpectColour(d.At(d.In(o, 0.5f, 0.5f + 0.3f)), red, "not greyed");
}

}  // namespace
}  // namespace vorla
