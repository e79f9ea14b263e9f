/*
 * Paints the demo ads from a view that already holds the layout and the state; nothing here
 * handles input or keeps time. PaintDemoAds scales the view's boxes to pixels, then draws either
 * the banner or one full-screen ad, back to front: backdrop, card, words, picture, button and the
 * corner controls. The helpers share a Brush, which carries the draw list, the fonts and the pixel
 * size of one design unit. Motion comes only from the view's seconds and progress, so the same
 * view gives the same picture.
 */
#include "host/widgets/demo_ad_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "host/widgets/sprites.h"
#include "host/widgets/widget_painter.h"

namespace vorla {

namespace {

constexpr float kPi = 3.14159265358979f;
const ImU32 kInk = IM_COL32(52, 34, 78, 255);
const ImU32 kWhite = IM_COL32(255, 255, 255, 255);

// Scales about the origin, so a box's position grows along with its size.
Box Scaled(const Box& b, float k) {
    return {b.min * k, b.max * k};
}

// `c` is the centre; `w` and `h` are full sizes, not halves.
Box Around(Vec2 c, float w, float h) {
    return {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2}};
}

// What one painting needs: the list, the faces and the size of a unit in pixels.
struct Brush {
    // Both references are borrowed, so a Brush must not outlive the paint call it was made for.
    ImDrawList& dl;
    const FontFaces& faces;
    // Pixels per design unit: with u at 0.5, text of 62 units is 31 pixels high. Boxes are in
    // pixels already, while font sizes and margins are multiplied by this.
    float u;

    // Takes the font size in units but returns pixels. FLT_MAX with a wrap width of 0 measures the
    // text as a single unbroken line.
    Vec2 TextSize(ImFont* font, float units, const char* text) const {
        const ImVec2 s = font->CalcTextSizeA(units * u, FLT_MAX, 0, text);
        return {s.x, s.y};
    }
    // Text centred on `c`, shrunk to fit `maxWidth` pixels when one is given.
    void Text(const char* text, Vec2 c, float units, ImU32 color, float outlineUnits = 0,
              bool medium = false, float maxWidth = 0) const {
        ImFont* font = medium ? faces.Get("Medium") : faces.Get("");
        // A missing face skips the text and leaves the rest of the painting intact.
        if (font == nullptr) return;
        Vec2 size = TextSize(font, units, text);
        if (maxWidth > 0 && size.x > maxWidth) {
            // Text 400 pixels wide with room for 300 drops from 62 units to 46.5. It is measured
            // again because the centring below needs the final size.
            units *= maxWidth / size.x;
            size = TextSize(font, units, text);
        }
        DrawOutlinedText(dl, font, units * u, c - size * 0.5f, color, kInk, outlineUnits * u, text,
                         nullptr);
    }
    void Sprite(const char* name, const Box& box, Color tint = Color::White(), bool pressed = false,
                float rounding = 0) const {
        DrawSprite(dl, name, box, SpriteLook{tint, pressed, u, rounding});
    }
    // A little "DEMO AD" flag, so that nobody takes it for a real advertiser.
    void Tag(Vec2 topLeft, float units = 1) const {
        const char* text = "DEMO AD";
        ImFont* font = faces.Get("");
        if (font == nullptr) return;
        const Vec2 size = TextSize(font, 22 * units, text);
        const float padX = 12 * u * units, padY = 4 * u * units;
        // The flag is sized from the measured text, so it fits whatever the font's metrics are.
        const Box b{topLeft, topLeft + Vec2{size.x + 2 * padX, size.y + 2 * padY}};
        dl.AddRectFilled({b.min.x, b.min.y}, {b.max.x, b.max.y}, kInk, 10 * u * units);
        // Inset by 2 units, which leaves the dark box below visible as a border.
        dl.AddRectFilled({b.min.x + 2 * u, b.min.y + 2 * u}, {b.max.x - 2 * u, b.max.y - 2 * u},
                         IM_COL32(255, 214, 64, 255), 8 * u * units);
        Text(text, b.Center(), 22 * units, kInk);
    }
    void Button(const Box& box, const char* label, Color color, bool pressed) const {
        Sprite("button", box, color, pressed);
        // The label rests half a lip above the box's centre, on the button's face. Pressing moves
        // it down a whole lip, to half a lip below the centre.
        const float sink = pressed ? ButtonLip(box, u) : 0;
        const Vec2 c{box.Center().x, box.Center().y - ButtonLip(box, u) / 2 + sink};
        // The height is divided by `u` because Text multiplies by it again: a box 100 pixels high
        // with u at 0.5 gives 84 units, which is 42 pixels.
        Text(label, c, box.Size().y / u * 0.42f, kWhite, 3, false, box.Size().x * 0.85f);
    }
};

// A cheerful sky behind the card, with a few coins and stars drifting about.
// None sits on the card or on `clear`.
void Backdrop(const Brush& b, const Box& screen, const Box& card, const Box& clear, ImU32 top,
              ImU32 bottom, float seconds) {
    // The colours go clockwise from the top left corner, so this order makes a vertical fade.
    b.dl.AddRectFilledMultiColor({screen.min.x, screen.min.y}, {screen.max.x, screen.max.y}, top,
                                 top, bottom, bottom);
    // Positions are fractions of the screen, so the pieces spread out with any shape of screen;
    // sizes are in units.
    static const struct {
        float x, y, size;
        const char* sprite;
    } kConfetti[] = {
        {0.3f, 0.07f, 40, "coin"},  {0.62f, 0.05f, 30, "star"}, {0.12f, 0.95f, 40, "star"},
        {0.5f, 0.96f, 34, "coin"},  {0.86f, 0.94f, 46, "coin"}, {0.05f, 0.45f, 36, "star"},
        {0.95f, 0.62f, 40, "coin"}, {0.04f, 0.75f, 30, "coin"}, {0.96f, 0.3f, 32, "star"},
    };
    const Vec2 size = screen.Size();
    for (size_t i = 0; i < std::size(kConfetti); ++i) {
        const auto& c = kConfetti[i];
        // Adding the index shifts the phase, so the pieces do not bob in step. The swing is 8
        // units each way, about once in 2.9 seconds.
        const float bob = std::sin(seconds * 2.2f + static_cast<float>(i)) * 8 * b.u;
        const Vec2 at{screen.min.x + size.x * c.x, screen.min.y + size.y * c.y + bob};
        // A little more than half the drawn size: a 40 unit piece reaches 20 units from its centre
        // but is tested with 24, which keeps a gap of 4.
        const float half = c.size * b.u * 0.6f;
        auto hits = [&](const Box& box) {
            return at.x + half > box.min.x && at.x - half < box.max.x && at.y + half > box.min.y &&
                   at.y - half < box.max.y;
        };
        if (hits(card) || hits(clear)) continue;
        b.Sprite(c.sprite, Around(at, c.size * b.u, c.size * b.u), {1, 1, 1, 0.85f});
    }
}

// The picture in the card: a meadow with a few Bramblets dashing for coins.
void Meadow(const Brush& b, const Box& area, float seconds) {
    const float r = 24 * b.u;
    b.dl.AddRectFilled({area.min.x, area.min.y}, {area.max.x, area.max.y}, kInk, r);
    // The inset and the corner radius both shrink by 4 units, so the dark border keeps an even
    // width around the corners.
    b.dl.AddRectFilled({area.min.x + 4 * b.u, area.min.y + 4 * b.u},
                       {area.max.x - 4 * b.u, area.max.y - 4 * b.u}, IM_COL32(160, 222, 255, 255),
                       r - 4 * b.u);
    const Vec2 s = area.Size();
    const float groundY = area.min.y + s.y * 0.68f;
    b.dl.AddRectFilled({area.min.x + 4 * b.u, groundY},
                       {area.max.x - 4 * b.u, area.max.y - 4 * b.u}, IM_COL32(120, 204, 84, 255),
                       r - 4 * b.u, ImDrawFlags_RoundCornersBottom);
    // Drawn after the grass, since it lies over the grass's top edge.
    b.dl.AddRectFilled({area.min.x + 4 * b.u, groundY}, {area.max.x - 4 * b.u, groundY + 6 * b.u},
                       IM_COL32(90, 170, 64, 255));
    // Limited by width and height, so the figures fit a flat picture as well as a narrow one: 400
    // by 200 pixels gives 72, from the height. At most 0.24 of the width, they stay clear of each
    // other at a spacing of 0.3.
    const float side = std::min(s.x * 0.24f, s.y * 0.36f);
    const float xs[] = {0.2f, 0.5f, 0.8f};
    for (int i = 0; i < 3; ++i) {
        // The absolute value turns the swing into hops that only go up from the ground, to at most
        // 0.18 of the figure's size. The 1.3 offset makes the three jump in turn.
        const float hop =
            std::abs(std::sin(seconds * 4 + static_cast<float>(i) * 1.3f)) * side * 0.18f;
        // The centre is 0.42 of a side above the ground line, so a figure at rest dips slightly
        // into the grass.
        const Vec2 at{area.min.x + s.x * xs[i], groundY - side * 0.42f - hop};
        b.Sprite("hider_free", Around(at, side, side));
        // The coin's height leaves out `hop`, so it hangs still while the figure jumps towards it.
        b.Sprite("coin", Around({at.x + side * 0.45f, area.min.y + s.y * 0.22f}, side * 0.42f,
                                side * 0.42f));
    }
}

// The video: a Vorla skin teaser, a gift opening onto the shop's three tabs.
void Teaser(const Brush& b, const Box& area, float progress) {
    const float r = 24 * b.u;
    b.dl.AddRectFilled({area.min.x, area.min.y}, {area.max.x, area.max.y}, kInk, r);
    b.dl.AddRectFilled({area.min.x + 4 * b.u, area.min.y + 4 * b.u},
                       {area.max.x - 4 * b.u, area.max.y - 4 * b.u}, IM_COL32(200, 140, 250, 255),
                       r - 4 * b.u);
    // Covers the upper half of the fill just drawn; only the top corners are rounded, so the two
    // colours meet in a straight line.
    b.dl.AddRectFilled({area.min.x + 4 * b.u, area.min.y + 4 * b.u},
                       {area.max.x - 4 * b.u, area.Center().y}, IM_COL32(255, 160, 210, 255),
                       r - 4 * b.u, ImDrawFlags_RoundCornersTop);
    const Vec2 s = area.Size();
    const Vec2 c{area.Center().x, area.min.y + s.y * 0.42f};
    // Rays turn slowly behind the gift.
    const float rays = std::min(s.x, s.y) * 0.48f;
    for (int i = 0; i < 12; ++i) {
        // Twelve rays at steps of a twelfth of a turn fill the circle, each 0.24 radians wide.
        // They turn with progress rather than seconds: half a turn as it goes from 0 to 1.
        const float a = progress * kPi + i * kPi / 6;
        const ImVec2 p0{c.x, c.y};
        const ImVec2 p1{c.x + std::cos(a - 0.12f) * rays, c.y + std::sin(a - 0.12f) * rays};
        const ImVec2 p2{c.x + std::cos(a + 0.12f) * rays, c.y + std::sin(a + 0.12f) * rays};
        b.dl.AddTriangleFilled(p0, p1, p2, IM_COL32(255, 255, 255, 60));
    }
    // The size pulses by 6 percent, close to three times while progress runs from 0 to 1.
    const float gift = std::min(s.x * 0.36f, s.y * 0.46f) * (1 + 0.06f * std::sin(progress * 18));
    b.Sprite("gift", Around(c, gift, gift));
    const char* tabs[] = {"tab_hat", "tab_body", "tab_seeker"};
    const float t = std::min(s.x * 0.2f, s.y * 0.26f);
    for (int i = 0; i < 3; ++i) {
        // The centres fall at 0.22, 0.5 and 0.78 of the width, symmetric about the middle. The
        // discs end 0.12 of their size above the bottom edge.
        const Vec2 at{area.min.x + s.x * (0.22f + 0.28f * static_cast<float>(i)),
                      area.max.y - t * 0.62f};
        b.Sprite("circle", Around(at, t, t), {1, 1, 1, 0.9f});
        b.Sprite(tabs[i], Around(at, t * 0.72f, t * 0.72f));
    }
}

// A ring that fills as time passes, with the whole seconds left in it.
void Countdown(const Brush& b, const Box& box, float progress, float secondsLeft) {
    const Vec2 c = box.Center();
    const float radius = box.Size().x / 2;
    b.dl.AddCircleFilled({c.x, c.y}, radius, IM_COL32(30, 20, 50, 170), 48);
    // Angles start at three o'clock and grow clockwise because y points down, so -pi/2 starts the
    // arc at the top. A progress of 0.25 ends it at three o'clock.
    b.dl.PathArcTo({c.x, c.y}, radius - 6 * b.u, -kPi / 2, -kPi / 2 + 2 * kPi * progress, 48);
    if (progress > 0) b.dl.PathStroke(IM_COL32(255, 214, 64, 255), 0, 7 * b.u);
    char digits[8];
    // Rounds up, so 1.2 seconds shows 2. The small subtraction absorbs float noise: 2.0004 shows 2
    // and not 3.
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(std::ceil(secondsLeft - 1e-3f)));
    b.Text(digits, c, radius / b.u * 0.95f, kWhite, 2);
}

void CloseButton(const Brush& b, const DemoAdView& v, const Box& box) {
    const Vec2 c = box.Center();
    // A press shrinks the whole button by 8 percent; the focus ring, the discs and the cross all
    // follow this radius.
    const float radius = box.Size().x / 2 * (v.closePressed ? 0.92f : 1);
    if (v.closeFocused) {
        b.dl.AddCircle({c.x, c.y}, radius + 6 * b.u, IM_COL32(255, 214, 64, 255), 48, 5 * b.u);
    }
    // The white disc on top is 3 units smaller, which leaves this one as a dark rim.
    b.dl.AddCircleFilled({c.x, c.y}, radius, kInk, 48);
    b.dl.AddCircleFilled({c.x, c.y}, radius - 3 * b.u, IM_COL32(255, 255, 255, 255), 48);
    b.Sprite("close", Around(c, radius * 1.3f, radius * 1.3f));
}

// `strip` is the painted background, while `content` bounds where the icon may start; the text
// gets what is left between the icon and `play`.
void Banner(const Brush& b, const DemoAdView& v, const Box& strip, const Box& content,
            const Box& play) {
    const float u = b.u;
    b.dl.AddRectFilledMultiColor({strip.min.x, strip.min.y}, {strip.max.x, strip.max.y},
                                 IM_COL32(255, 249, 236, 255), IM_COL32(255, 249, 236, 255),
                                 IM_COL32(255, 236, 200, 255), IM_COL32(255, 236, 200, 255));
    b.dl.AddRectFilled({strip.min.x, strip.min.y}, {strip.max.x, strip.min.y + 3 * u}, kInk);
    const float h = strip.Size().y;
    const float icon = h * 0.74f;
    // The 1.5 units are half the dark line along the top, so the icon is centred in the area below
    // that line.
    const Vec2 iconAt{content.min.x + 12 * u + icon / 2, strip.Center().y + 1.5f * u};
    b.Sprite("hider_free", Around(iconAt, icon, icon));
    const float textLeft = iconAt.x + icon / 2 + 12 * u;
    const float room = play.min.x - textLeft - 12 * u;
    ImFont* bold = b.faces.Get("");
    ImFont* medium = b.faces.Get("Medium");
    if (bold == nullptr || medium == nullptr || room <= 0) return;
    // Like Brush::Text, but anchored at the left edge with `y` as the line's middle, so both lines
    // start flush even when one is shrunk to fit.
    auto left = [&](ImFont* font, const char* text, float units, float y, ImU32 color) {
        Vec2 size = b.TextSize(font, units, text);
        if (size.x > room) {
            units *= room / size.x;
            size = b.TextSize(font, units, text);
        }
        DrawOutlinedText(b.dl, font, units * u, {textLeft, y - size.y / 2}, color, kInk, 0, text,
                         nullptr);
    };
    left(bold, "Bramble Dash", 26, strip.min.y + h * 0.36f, kInk);
    left(medium, "Demo ad \xC2\xB7 dash, dodge, hide!", 18, strip.min.y + h * 0.7f,
         IM_COL32(110, 90, 130, 255));
    b.Button(play, "PLAY", {0.40f, 0.80f, 0.27f, 1},
             v.playPressed && v.screen == DemoAdView::Screen::None);
}

}  // namespace

// `pixelScale` turns the view's coordinates into draw list pixels. It goes into the brush's unit
// as well as the boxes, so text and margins grow together with the layout.
void PaintDemoAds(const DemoAdView& view, ImDrawList& dl, const FontFaces& faces,
                  float pixelScale) {
    const Brush b{dl, faces, view.unit * pixelScale};
    const float seconds = view.seconds;
    // The banner gives way to any full-screen ad, so the two are never painted in the same call.
    if (view.banner && view.screen == DemoAdView::Screen::None) {
        Banner(b, view, Scaled(view.bannerBox, pixelScale), Scaled(view.bannerContent, pixelScale),
               Scaled(view.bannerPlay, pixelScale));
    }
    if (view.screen == DemoAdView::Screen::None) return;

    const Box screen = Scaled(view.screenBox, pixelScale);
    const Box card = Scaled(view.card, pixelScale);
    const Box play = Scaled(view.play, pixelScale);
    const Box close = Scaled(view.close, pixelScale);
    const bool video = view.screen == DemoAdView::Screen::Rewarded;
    if (video) {
        // The top row holds the reward's clock and the way out; nothing drifts behind them.
        const Box row{screen.min, {screen.max.x, close.max.y + 8 * b.u}};
        Backdrop(b, screen, card, row, IM_COL32(120, 70, 200, 255), IM_COL32(240, 110, 170, 255),
                 seconds);
    } else {
        Backdrop(b, screen, card, Box{}, IM_COL32(60, 170, 240, 255), IM_COL32(90, 210, 150, 255),
                 seconds);
    }
    // Painted over the backdrop, and before everything that sits on the card.
    b.Sprite("card", card, {1.0f, 0.97f, 0.91f, 1});

    const float u = b.u;
    const float inner = 34 * u;
    const Vec2 cs = card.Size();
    // Decided by the card's own shape, not the screen's.
    const bool wide = cs.x > cs.y;
    // Portrait: words, picture and button from the top down. Wide: the picture on the left
    // and the words above the button on the right.
    Box art;
    float colX = card.Center().x, colLeft = card.min.x + inner, colW = cs.x - 2 * inner;
    float top = card.min.y + inner * 0.8f;
    if (wide) {
        // For a card 1000 pixels wide with u at 1, the picture runs from 34 to 460 and the words
        // get 472 pixels from 494 on, centred at 730.
        art = {{card.min.x + inner, card.min.y + inner},
               {card.min.x + cs.x * 0.46f, card.max.y - inner}};
        colLeft = art.max.x + inner;
        colW = card.max.x - inner - colLeft;
        colX = colLeft + colW / 2;
    }
    b.Tag({colLeft, top});
    const float titleY = top + (wide ? 100 : 90) * u;
    // Limited to the column's width, so a long title shrinks and does not run into the picture or
    // off the card.
    b.Text(video ? "NEW VORLA LOOKS!" : "BRAMBLE DASH", {colX, titleY}, wide ? 54 : 62,
           IM_COL32(255, 170, 40, 255), 4, false, colW);
    const char* line = video ? "Hats, bodies and seeker skins in the shop"
                       : view.screen == DemoAdView::Screen::AppOpen
                           ? "Welcome back! Dash, dodge and hide"
                           : "Dash, dodge and hide in a bramble maze";
    b.Text(line, {colX, titleY + 52 * u}, 26, IM_COL32(110, 90, 130, 255), 0, true, colW);
    // In portrait the picture takes what remains between the words and the button, so it can be
    // placed only once `titleY` is known.
    if (!wide)
        art = {{card.min.x + inner, titleY + 86 * u}, {card.max.x - inner, play.min.y - 26 * u}};
    // On a short card that space can be tiny or even negative; below 40 units the picture is left
    // out.
    if (art.Size().y > 40 * u) {
        if (video) {
            Teaser(b, art, view.progress);
        } else {
            Meadow(b, art, seconds);
        }
    }
    b.Button(play, video ? "SEE SKINS" : "PLAY NOW", {0.40f, 0.80f, 0.27f, 1}, view.playPressed);

    if (video) {
        // The reward's clock sits where a player's eye starts, the way out where it ends.
        const Box ring{{screen.min.x + (screen.max.x - close.max.x), close.min.y},
                       {screen.min.x + (screen.max.x - close.min.x), close.max.y}};
        // `ring` is the close box mirrored across the screen: on a screen from 0 to 1000 with the
        // close box at 900 to 980, it spans 20 to 100.
        Countdown(b, ring, view.progress, view.secondsLeft);
        char text[48];
        // Rounded the same way as in Countdown, so the words and the ring show the same number.
        std::snprintf(text, sizeof text, "Reward in %d s",
                      static_cast<int>(std::ceil(view.secondsLeft - 1e-3f)));
        const float pillW = 240 * u, pillH = 50 * u;
        const Vec2 pc{screen.Center().x, close.Center().y};
        // The pill needs 8 units of free space on both sides. On a narrow screen it is dropped,
        // and the ring alone tells the time.
        if (pc.x - pillW / 2 > ring.max.x + 8 * u && pc.x + pillW / 2 < close.min.x - 8 * u) {
            dl.AddRectFilled({pc.x - pillW / 2, pc.y - pillH / 2},
                             {pc.x + pillW / 2, pc.y + pillH / 2}, IM_COL32(30, 20, 50, 170),
                             pillH / 2);
            b.Text(text, pc, 26, kWhite, 0);
        }
    }
    // Until the close button may appear, its place shows the time left, so the player sees where
    // it will be.
    if (view.closeShown) {
        CloseButton(b, view, close);
    } else {
        Countdown(b, close, view.progress, view.secondsLeft);
    }
}

}  // namespace vorla
