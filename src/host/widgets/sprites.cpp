/*
 * Turns sprite names into ImGui draw-list geometry made of circles, rects, paths and polygons. The
 * name tables pair each name with a function that draws through a Pen, which maps the unit square
 * onto pixels and applies the tint, while the button, card and circle sprites are drawn straight
 * from their box. DrawSprite builds the shapes anew on every call; IconCache::Draw records an icon
 * once per quarter-pixel size in a scratch list and afterwards copies its vertices, shifted and
 * tinted. Shapes are painted back to front, so the order of calls in a drawing function decides
 * which borders stay visible.
 */
#include "host/widgets/sprites.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace vorla {

namespace {

constexpr float kPi = 3.14159265358979f;

// The colour channels are not clamped and must stay within 0 to 255. Alpha is a fraction, clamped
// and then truncated, so 0.55 gives 140.
ImU32 Rgb(int r, int g, int b, float alpha = 1) {
    return IM_COL32(r, g, b, static_cast<int>(255 * Clamp01(alpha)));
}

// Multiplies channel by channel, so a tint can darken or fade a colour but not brighten it, and
// white leaves it unchanged. A channel of 204 under a tint of 0.5 becomes 102. The shifts come
// from ImGui's macros because the packed channel order depends on how ImGui is configured.
ImU32 Tinted(ImU32 c, const Color& t) {
    const float r = ((c >> IM_COL32_R_SHIFT) & 0xFF) * Clamp01(t.r);
    const float g = ((c >> IM_COL32_G_SHIFT) & 0xFF) * Clamp01(t.g);
    const float b = ((c >> IM_COL32_B_SHIFT) & 0xFF) * Clamp01(t.b);
    const float a = ((c >> IM_COL32_A_SHIFT) & 0xFF) * Clamp01(t.a);
    return IM_COL32(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b),
                    static_cast<int>(a));
}

// The shade scales red, green and blue but not alpha, so a darker variant stays just as opaque. A
// full channel at shade 0.72 becomes 183.
ImU32 FromColor(const Color& c, float shade = 1) {
    return IM_COL32(
        static_cast<int>(255 * Clamp01(c.r * shade)), static_cast<int>(255 * Clamp01(c.g * shade)),
        static_cast<int>(255 * Clamp01(c.b * shade)), static_cast<int>(255 * Clamp01(c.a)));
}

// ImGui's anti-aliased fill puts its soft fringe outside only for clockwise polygons (on a
// screen whose y grows downwards); the other way round the fringe eats into the shape.
void MakeClockwise(ImVec2* px, int n) {
    // The sum is twice the signed area. With y downwards, (0,0), (1,0), (1,1), (0,1) gives 2 and
    // is kept; the same points listed backwards give -2 and are reversed.
    float area = 0;
    for (int i = 0; i < n; ++i) {
        const ImVec2 a = px[i], b = px[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0) std::reverse(px, px + n);
}

// Draws in a unit square mapped onto the icon's box (kept square and centred), with the
// sticker look: every shape gets the ink border first, then its fill.
struct Pen {
    ImDrawList& dl;
    // The pixel position of the unit square's top left corner; `s` is the square's side in pixels.
    ImVec2 o;
    float s;
    Color tint;
    static constexpr int kInkR = 52, kInkG = 34, kInkB = 78;

    ImVec2 P(float x, float y) const { return {o.x + x * s, o.y + y * s}; }
    // Widths are held at one pixel or more so that thin strokes survive in small icons: 0.045 on a
    // side of 16 would be 0.72 pixels and becomes 1.
    float W(float w) const { return std::max(1.0f, w * s); }
    ImU32 C(ImU32 c) const { return Tinted(c, tint); }
    ImU32 Ink() const { return C(Rgb(kInkR, kInkG, kInkB)); }
    // A fraction of the side, added outside the fill: 5.5 pixels on a side of 100. A shape that
    // should keep its border within the box has to end at least this far from the edge.
    float Border() const { return 0.055f; }

    void Circle(float x, float y, float r, ImU32 fill, bool ink = true) {
        if (ink) dl.AddCircleFilled(P(x, y), (r + Border()) * s, Ink(), 48);
        dl.AddCircleFilled(P(x, y), r * s, C(fill), 48);
    }
    void Ring(float x, float y, float r, ImU32 col, float w) {
        dl.AddCircle(P(x, y), r * s, C(col), 48, W(w));
    }
    void Rect(float x0, float y0, float x1, float y1, ImU32 fill, float round, bool ink = true) {
        const float b = Border();
        if (ink) dl.AddRectFilled(P(x0 - b, y0 - b), P(x1 + b, y1 + b), Ink(), (round + b) * s);
        dl.AddRectFilled(P(x0, y0), P(x1, y1), C(fill), round * s);
    }
    // A convex polygon.
    void Poly(std::initializer_list<ImVec2> pts, ImU32 fill, bool ink = true) {
        // The buffer holds 16 points, which is the longest list a caller may pass.
        ImVec2 px[16];
        int n = 0;
        for (const ImVec2& p : pts)
            px[n++] = P(p.x, p.y);
        MakeClockwise(px, n);
        // The stroke is centred on the outline, so it is twice the border wide: half of it lies
        // outside, and the fill drawn next covers the inner half.
        if (ink) dl.AddPolyline(px, n, Ink(), ImDrawFlags_Closed, W(2 * Border()));
        dl.AddConvexPolyFilled(px, n, C(fill));
    }
    void Line(float x0, float y0, float x1, float y1, ImU32 col, float w) {
        dl.AddLine(P(x0, y0), P(x1, y1), C(col), W(w));
    }
    // A filled ellipse, turned by `deg`.
    void Ellipse(float x, float y, float rx, float ry, ImU32 fill, float deg = 0) {
        // Angles grow clockwise on a screen whose y points down, so the points already come in the
        // order the soft fringe needs, without MakeClockwise. A negative `deg` lifts the right
        // end.
        const float t = deg * kPi / 180;
        for (int i = 0; i < 32; ++i) {
            const float a = 2 * kPi * i / 32;
            const float ex = std::cos(a) * rx, ey = std::sin(a) * ry;
            dl.PathLineTo(P(x + ex * std::cos(t) - ey * std::sin(t),
                            y + ex * std::sin(t) + ey * std::cos(t)));
        }
        dl.PathFillConvex(C(fill));
    }
    // The soft white gleam in the upper left that every icon shares.
    void Gleam(float x, float y, float rx, float ry) {
        Ellipse(x, y, rx, ry, Rgb(255, 255, 255, 0.55f), -35);
    }
    // A star as triangles from its centre, so its concave outline fills correctly.
    void Star(float cx, float cy, float r, ImU32 fill, bool ink = true) {
        ImVec2 pts[10];
        for (int i = 0; i < 10; ++i) {
            // Starts straight up and steps by 36 degrees, with tips at even indices and inner
            // corners at odd ones. For r = 0.44 the inner corners lie about 0.21 from the centre.
            const float a = -kPi / 2 + i * kPi / 5;
            const float rr = (i % 2 == 0 ? r : r * 0.48f);
            pts[i] = {cx + std::cos(a) * rr, cy + std::sin(a) * rr};
        }
        if (ink) {
            // Rounded tips like every other sticker edge: each point's kite grown by the border.
            for (int i = 0; i < 10; i += 2) {
                // Adding 9 modulo 10 steps back one point without going negative: tip 0 takes its
                // neighbours 9 and 1. The last tip is 8, so i + 1 needs no wrap.
                const ImVec2 kite[4] = {{cx, cy}, pts[(i + 9) % 10], pts[i], pts[i + 1]};
                InkStamp(kite, 4);
            }
        }
        // The fan's inner edges would each get a soft fringe and show as faint spokes, so it
        // is filled hard and only its outline is smoothed.
        const ImDrawListFlags flags = dl.Flags;
        // The flags belong to the whole list, not to this shape, so they are put back after the
        // fan; otherwise fills added later would lose their smooth edges too.
        dl.Flags &= ~ImDrawListFlags_AntiAliasedFill;
        ImVec2 px[10];
        for (int i = 0; i < 10; ++i) {
            const ImVec2 a = pts[i], b = pts[(i + 1) % 10];
            dl.AddTriangleFilled(P(cx, cy), P(a.x, a.y), P(b.x, b.y), C(fill));
            px[i] = P(a.x, a.y);
        }
        dl.Flags = flags;
        dl.AddPolyline(px, 10, C(fill), ImDrawFlags_Closed, 1.0f);
    }
    // The ink border of a convex piece of a concave shape: the piece grown by the border
    // all round (its edges as thick strokes, its corners as round dots), so sharp tips get a
    // round cap and the joins between pieces leave no seam.
    void InkStamp(const ImVec2* unitPts, int n) {
        ImVec2 px[16];
        for (int i = 0; i < n; ++i)
            px[i] = P(unitPts[i].x, unitPts[i].y);
        MakeClockwise(px, n);
        dl.AddConvexPolyFilled(px, n, Ink());
        // A stroke 2b wide reaches b beyond its edge, the same as a dot of radius b at the corner,
        // so the grown outline keeps one distance all round.
        const float b = Border() * s;
        for (int i = 0; i < n; ++i) {
            dl.AddLine(px[i], px[(i + 1) % n], Ink(), 2 * b);
            dl.AddCircleFilled(px[i], b, Ink(), 16);
        }
    }
    // Counterpart of InkStamp, taking the same points in either winding. To join several pieces,
    // stamp the ink of all of them before filling the first, or a later stamp lays a dark band
    // over a finished neighbour.
    void FillPiece(const ImVec2* unitPts, int n, ImU32 fill) {
        ImVec2 px[16];
        for (int i = 0; i < n; ++i)
            px[i] = P(unitPts[i].x, unitPts[i].y);
        MakeClockwise(px, n);
        dl.AddConvexPolyFilled(px, n, C(fill));
    }
    // A lightning bolt centred on (x, y), k high, as two convex halves.
    void Bolt(float x, float y, float k, ImU32 fill) {
        const ImVec2 u[6] = {{0.18f, -0.5f}, {-0.28f, 0.1f},  {-0.01f, 0.1f},
                             {-0.16f, 0.5f}, {0.30f, -0.12f}, {0.04f, -0.12f}};
        ImVec2 p[6];
        for (int i = 0; i < 6; ++i)
            p[i] = {x + u[i].x * k, y + u[i].y * k};
        // The cut runs between the two inner corners, points 2 and 5, and both halves share that
        // edge. With y = 0.5 and k = 0.62 the bolt reaches from 0.19 to 0.81.
        const ImVec2 top[4] = {p[0], p[1], p[2], p[5]};
        const ImVec2 bottom[4] = {p[5], p[2], p[3], p[4]};
        InkStamp(top, 4);
        InkStamp(bottom, 4);
        FillPiece(top, 4, fill);
        FillPiece(bottom, 4, fill);
        // The halves' soft edges meet along the seam; a stroke of the fill hides it.
        dl.AddLine(P(p[2].x, p[2].y), P(p[5].x, p[5].y), C(fill), 2.0f);
    }
    // A round badge behind the booster symbols.
    void Badge(ImU32 fill) {
        // With its border the badge reaches 0.475 from the centre, just inside the half side of
        // 0.5.
        Circle(0.5f, 0.5f, 0.42f, fill);
        Ellipse(0.5f, 0.62f, 0.36f, 0.26f, Rgb(0, 0, 0, 0.10f));
        Gleam(0.36f, 0.28f, 0.14f, 0.07f);
    }
};

// These colours are untinted. Pen's own shapes apply the tint as they draw, but calls made
// directly on `p.dl` have to pass them through `p.C` first, or that part would ignore the tint.
const ImU32 kGold = Rgb(255, 204, 38), kGoldDeep = Rgb(240, 150, 20), kWhite = Rgb(255, 255, 255);
const ImU32 kRed = Rgb(255, 86, 96), kBlue = Rgb(64, 160, 255), kGreen = Rgb(110, 214, 80);
const ImU32 kPurple = Rgb(150, 96, 230), kSlate = Rgb(150, 168, 196), kInk = Rgb(52, 34, 78);

void Coin(Pen& p) {
    p.Circle(0.5f, 0.5f, 0.40f, kGoldDeep);
    // The lighter disc sits 0.03 higher and is 0.03 smaller, so both discs meet at the top (0.10)
    // while a rim of 0.06 shows at the bottom, giving the coin its thickness.
    p.Circle(0.5f, 0.47f, 0.37f, kGold, false);
    p.Ring(0.5f, 0.47f, 0.26f, kGoldDeep, 0.05f);
    p.Rect(0.45f, 0.30f, 0.55f, 0.64f, kGoldDeep, 0.05f, false);
    p.Gleam(0.36f, 0.30f, 0.12f, 0.06f);
}

void KeyIcon(Pen& p) {
    p.Rect(0.40f, 0.44f, 0.90f, 0.56f, kGold, 0.04f);
    p.Rect(0.70f, 0.52f, 0.78f, 0.70f, kGold, 0.02f);
    p.Rect(0.82f, 0.52f, 0.90f, 0.64f, kGold, 0.02f);
    // The shaft is painted again without ink because the teeth's borders start at 0.465, inside
    // the shaft, and would otherwise cut across it.
    p.Rect(0.40f, 0.44f, 0.90f, 0.56f, kGold, 0.04f, false);
    p.Circle(0.30f, 0.50f, 0.20f, kGold);
    p.Circle(0.30f, 0.50f, 0.08f, kInk, false);
    p.Gleam(0.24f, 0.39f, 0.07f, 0.04f);
}

void Video(Pen& p) {
    p.Rect(0.12f, 0.24f, 0.88f, 0.76f, kRed, 0.12f);
    p.Poly({{0.42f, 0.36f}, {0.66f, 0.50f}, {0.42f, 0.64f}}, kWhite, false);
    p.Gleam(0.28f, 0.32f, 0.10f, 0.04f);
}

void Lock(Pen& p) {
    // The shackle is one curve stroked twice: 0.20 wide in ink, then 0.09 in slate, which leaves
    // 0.055 of ink on either side, the same as Border(). It comes before the body, whose top at
    // 0.44 hides the open ends at 0.50.
    p.dl.AddBezierCubic(p.P(0.32f, 0.50f), p.P(0.28f, 0.06f), p.P(0.72f, 0.06f), p.P(0.68f, 0.50f),
                        p.Ink(), p.W(0.20f));
    p.dl.AddBezierCubic(p.P(0.32f, 0.50f), p.P(0.28f, 0.06f), p.P(0.72f, 0.06f), p.P(0.68f, 0.50f),
                        p.C(kSlate), p.W(0.09f));
    p.Rect(0.20f, 0.44f, 0.80f, 0.86f, kGold, 0.08f);
    p.Circle(0.5f, 0.61f, 0.06f, kInk, false);
    p.Rect(0.475f, 0.62f, 0.525f, 0.75f, kInk, 0.02f, false);
    p.Gleam(0.32f, 0.52f, 0.08f, 0.03f);
}

void Gift(Pen& p) {
    // Ellipse has no ink option, so the bow's border is made of larger dark ellipses laid down
    // first. Both dark ones precede the gold ones so that neither loop's border covers the other
    // loop.
    p.Ellipse(0.38f, 0.26f, 0.13f, 0.08f, kInk, 25);
    p.Ellipse(0.62f, 0.26f, 0.13f, 0.08f, kInk, -25);
    p.Ellipse(0.38f, 0.26f, 0.09f, 0.045f, kGold, 25);
    p.Ellipse(0.62f, 0.26f, 0.09f, 0.045f, kGold, -25);
    p.Rect(0.18f, 0.46f, 0.82f, 0.86f, kRed, 0.05f);
    p.Rect(0.13f, 0.32f, 0.87f, 0.48f, kRed, 0.05f);
    p.Rect(0.44f, 0.32f, 0.56f, 0.86f, kGold, 0, false);
    p.Gleam(0.28f, 0.37f, 0.08f, 0.03f);
}

void Gear(Pen& p) {
    // All ink goes down in the first pass and all slate in the second, so no tooth's border shows
    // where it meets the disc.
    for (int pass = 0; pass < 2; ++pass) {
        const bool ink = pass == 0;
        const float grow = ink ? p.Border() : 0;
        for (int i = 0; i < 8; ++i) {
            const float a = i * kPi / 4;
            const float c = std::cos(a), s = std::sin(a);
            // The teeth begin at 0.22, well inside the disc's radius of 0.32, so no gap opens at
            // their roots. With the border they reach 0.495, just within the box.
            const float w = 0.09f + grow, in = 0.22f, out = 0.44f + grow;
            // Turns a distance `r` along the tooth and an offset `t` across it into pixels, so the
            // same four corners serve every angle.
            auto at = [&](float r, float t) {
                return p.P(0.5f + c * r - s * t, 0.5f + s * r + c * t);
            };
            p.dl.AddQuadFilled(at(in, -w), at(out, -w), at(out, w), at(in, w),
                               ink ? p.Ink() : p.C(kSlate));
        }
        p.dl.AddCircleFilled(p.P(0.5f, 0.5f), (0.32f + grow) * p.s, ink ? p.Ink() : p.C(kSlate),
                             40);
    }
    p.Circle(0.5f, 0.5f, 0.12f, kWhite);
    p.Gleam(0.38f, 0.34f, 0.08f, 0.04f);
}

void StarIcon(Pen& p) {
    p.Star(0.5f, 0.54f, 0.44f, kGold);
    p.Star(0.5f, 0.54f, 0.26f, Rgb(255, 226, 110), false);
    p.Gleam(0.40f, 0.38f, 0.07f, 0.035f);
}

// The hiders' little round faces: green and cheerful while free, grey with crossed eyes
// once caught.
void Hider(Pen& p, bool caught) {
    const ImU32 body = caught ? Rgb(160, 160, 172) : kGreen;
    p.Circle(0.5f, 0.56f, 0.36f, body);
    p.Ellipse(0.5f, 0.82f, 0.22f, 0.06f, Rgb(0, 0, 0, 0.12f));
    p.Circle(0.30f, 0.20f, 0.07f, body);  // little ears
    p.Circle(0.70f, 0.20f, 0.07f, body);
    // The head is filled again without ink to hide the parts of the ears' borders that fall inside
    // it.
    p.Circle(0.5f, 0.56f, 0.36f, body, false);
    if (caught) {
        for (float x : {0.38f, 0.62f}) {
            p.Line(x - 0.06f, 0.44f, x + 0.06f, 0.56f, kInk, 0.05f);
            p.Line(x - 0.06f, 0.56f, x + 0.06f, 0.44f, kInk, 0.05f);
        }
        p.Line(0.42f, 0.70f, 0.58f, 0.70f, kInk, 0.045f);
    } else {
        for (float x : {0.38f, 0.62f}) {
            p.Circle(x, 0.50f, 0.085f, kWhite, false);
            p.Circle(x + 0.015f, 0.52f, 0.045f, kInk, false);
        }
        // With y downwards, angles between 0 and pi lie below the centre, so this arc bends into a
        // smile.
        p.dl.PathArcTo(p.P(0.5f, 0.64f), 0.09f * p.s, 0.15f * kPi, 0.85f * kPi, 12);
        p.dl.PathStroke(p.Ink(), 0, p.W(0.045f));
        p.Gleam(0.34f, 0.34f, 0.09f, 0.04f);
    }
}

void BoosterSpeed(Pen& p) {
    p.Badge(kBlue);
    p.Bolt(0.5f, 0.5f, 0.62f, kGold);
}

void BoosterSpeedX2(Pen& p) {
    p.Badge(Rgb(255, 140, 40));
    p.Bolt(0.38f, 0.5f, 0.52f, kGold);
    p.Bolt(0.62f, 0.5f, 0.52f, kGold);
}

void BoosterGhost(Pen& p) {
    p.Badge(kPurple);
    const ImU32 ghost = Rgb(246, 244, 255);
    // Head, skirt and feet are drawn as one silhouette, first grown by `g` in ink and then at true
    // size, so the borders between the parts vanish under the fill.
    auto body = [&](bool ink) {
        const float g = ink ? p.Border() * 0.8f : 0;
        const ImU32 c = ink ? p.Ink() : p.C(ghost);
        p.dl.AddCircleFilled(p.P(0.5f, 0.44f), (0.20f + g) * p.s, c, 32);
        p.dl.AddRectFilled(p.P(0.30f - g, 0.44f), p.P(0.70f + g, 0.70f + g * 0.3f), c);
        // Three feet of radius 0.0667, spaced 0.1333 apart, span exactly the skirt's width from
        // 0.30 to 0.70.
        for (int i = 0; i < 3; ++i)
            p.dl.AddCircleFilled(p.P(0.3667f + i * 0.1333f, 0.70f), (0.0667f + g) * p.s, c, 16);
    };
    body(true);
    body(false);
    p.Ellipse(0.43f, 0.45f, 0.035f, 0.05f, kInk);
    p.Ellipse(0.57f, 0.45f, 0.035f, 0.05f, kInk);
}

void BoosterBox(Pen& p) {
    p.Badge(Rgb(40, 196, 180));
    const ImU32 card = Rgb(222, 160, 92), cardDark = Rgb(188, 122, 62);
    p.Poly({{0.24f, 0.40f}, {0.76f, 0.40f}, {0.76f, 0.76f}, {0.24f, 0.76f}}, card);
    p.Poly({{0.24f, 0.40f}, {0.36f, 0.26f}, {0.64f, 0.26f}, {0.76f, 0.40f}}, cardDark);
    p.Rect(0.45f, 0.40f, 0.55f, 0.56f, Rgb(250, 220, 160), 0, false);
    p.Ellipse(0.50f, 0.64f, 0.05f, 0.025f, kInk);  // eyes peeking through a slot
}

void TabHat(Pen& p) {
    // The brim's border goes behind the crown, and the brim's fill comes after it, covering the
    // crown's lower border so that the two read as one hat.
    p.Ellipse(0.5f, 0.74f, 0.42f + p.Border(), 0.11f + p.Border(), p.Ink());
    p.Rect(0.28f, 0.26f, 0.72f, 0.72f, kRed, 0.08f);
    p.Ellipse(0.5f, 0.74f, 0.42f, 0.11f, kRed);
    p.Rect(0.28f, 0.56f, 0.72f, 0.66f, kGold, 0, false);
    p.Gleam(0.38f, 0.36f, 0.06f, 0.03f);
}

void TabBody(Pen& p) {
    const ImVec2 left[4] = {{0.33f, 0.18f}, {0.08f, 0.34f}, {0.18f, 0.54f}, {0.33f, 0.46f}};
    const ImVec2 right[4] = {{0.67f, 0.18f}, {0.67f, 0.46f}, {0.82f, 0.54f}, {0.92f, 0.34f}};
    const ImVec2 body[4] = {{0.31f, 0.18f}, {0.69f, 0.18f}, {0.71f, 0.86f}, {0.29f, 0.86f}};
    // The sleeves and the body overlap, so all three are stamped before any is filled. The
    // sleeves' points run anticlockwise and the body's clockwise; both helpers put them in order.
    p.InkStamp(left, 4);
    p.InkStamp(right, 4);
    p.InkStamp(body, 4);
    p.FillPiece(left, 4, kBlue);
    p.FillPiece(right, 4, kBlue);
    p.FillPiece(body, 4, kBlue);
    // Angles from 0 to pi give the lower half of a circle, which cuts a dark neckline into the top
    // edge at 0.18.
    p.dl.PathArcTo(p.P(0.5f, 0.18f), 0.10f * p.s, 0, kPi, 12);
    p.dl.PathFillConvex(p.Ink());
    p.Star(0.5f, 0.52f, 0.12f, kGold, false);
    p.Gleam(0.22f, 0.36f, 0.06f, 0.03f);
}

// The seeker's face: a purple horned head with one big eye.
void TabSeeker(Pen& p) {
    // The horns come first so that the head covers their roots.
    p.Poly({{0.20f, 0.36f}, {0.14f, 0.08f}, {0.38f, 0.24f}}, Rgb(255, 236, 200));
    p.Poly({{0.80f, 0.36f}, {0.86f, 0.08f}, {0.62f, 0.24f}}, Rgb(255, 236, 200));
    p.Circle(0.5f, 0.56f, 0.36f, kPurple);
    p.Circle(0.5f, 0.50f, 0.16f, kWhite, false);
    p.Circle(0.52f, 0.52f, 0.08f, kInk, false);
    p.dl.PathArcTo(p.P(0.5f, 0.66f), 0.14f * p.s, 0.2f * kPi, 0.8f * kPi, 12);
    p.dl.PathStroke(p.Ink(), 0, p.W(0.045f));
    p.Gleam(0.32f, 0.34f, 0.08f, 0.04f);
}

// The wheel's marker: a red drop pointing down at the prize.
void Pointer(Pen& p) {
    const ImVec2 tip[3] = {{0.22f, 0.30f}, {0.78f, 0.30f}, {0.5f, 0.92f}};
    p.InkStamp(tip, 3);
    p.Circle(0.5f, 0.32f, 0.28f, kRed);
    // Filled after the circle, so the circle's border does not show across the inside of the drop.
    p.FillPiece(tip, 3, kRed);
    p.Circle(0.5f, 0.32f, 0.10f, kWhite, false);
}

// A thick stroke with round ends, in one of two passes: first the ink border of every
// stroke of a shape, then the fills, so that where strokes cross no border cuts through.
void Stroke(Pen& p, std::initializer_list<ImVec2> pts, ImU32 col, float w, bool ink) {
    const ImVec2* v = pts.begin();
    const int n = static_cast<int>(pts.size());
    // The border is added on both sides: a stroke of 0.11 has an ink pass 0.22 wide. The dots at
    // the points have half that width as radius, which rounds both the ends and the bends.
    const float width = ink ? w + 2 * p.Border() : w;
    const ImU32 c = ink ? p.Ink() : p.C(col);
    for (int i = 0; i + 1 < n; ++i)
        p.dl.AddLine(p.P(v[i].x, v[i].y), p.P(v[i + 1].x, v[i + 1].y), c, width * p.s);
    for (int i = 0; i < n; ++i)
        p.dl.AddCircleFilled(p.P(v[i].x, v[i].y), width * 0.5f * p.s, c, 16);
}

void Close(Pen& p) {
    p.Badge(kRed);
    // The pass is the outer loop, so both arms have their ink down before either is filled; the
    // other way round the second arm's border would cut through the first.
    for (bool ink : {true, false}) {
        Stroke(p, {{0.36f, 0.36f}, {0.64f, 0.64f}}, kWhite, 0.11f, ink);
        Stroke(p, {{0.64f, 0.36f}, {0.36f, 0.64f}}, kWhite, 0.11f, ink);
    }
}

void Check(Pen& p) {
    p.Badge(kGreen);
    for (bool ink : {true, false})
        Stroke(p, {{0.30f, 0.52f}, {0.44f, 0.66f}, {0.70f, 0.36f}}, kWhite, 0.11f, ink);
}

void Heart(Pen& p) {
    const ImVec2 point[3] = {{0.14f, 0.44f}, {0.86f, 0.44f}, {0.5f, 0.86f}};
    p.InkStamp(point, 3);
    p.Circle(0.32f, 0.38f, 0.20f, kRed);
    p.Circle(0.68f, 0.38f, 0.20f, kRed);
    p.FillPiece(point, 3, kRed);
    // The second lobe's border runs over the first lobe, and both borders run into the middle.
    // Filling the lobes once more without ink leaves only the outer outline.
    p.Circle(0.32f, 0.38f, 0.20f, kRed, false);
    p.Circle(0.68f, 0.38f, 0.20f, kRed, false);
    p.Gleam(0.28f, 0.32f, 0.07f, 0.04f);
}

void Speaker(Pen& p) {
    const ImVec2 cone[4] = {{0.26f, 0.38f}, {0.50f, 0.18f}, {0.50f, 0.82f}, {0.26f, 0.62f}};
    p.InkStamp(cone, 4);
    p.Rect(0.12f, 0.37f, 0.30f, 0.63f, kBlue, 0.04f);
    // Filled after the box at the back, so the box's right border disappears under the cone.
    p.FillPiece(cone, 4, kBlue);
    for (bool ink : {true, false}) {
        // Both waves are inked before either is coloured because they sit so close: the outer
        // one's ink starts at radius 0.1825, while the inner one's colour reaches 0.2025.
        for (float r : {0.16f, 0.28f}) {
            p.dl.PathArcTo(p.P(0.52f, 0.5f), r * p.s, -0.26f * kPi, 0.26f * kPi, 12);
            p.dl.PathStroke(ink ? p.Ink() : p.C(kBlue), 0,
                            p.W(ink ? 0.085f + 2 * p.Border() : 0.085f));
        }
    }
    p.Gleam(0.38f, 0.36f, 0.05f, 0.03f);
}

void Music(Pen& p) {
    const std::initializer_list<ImVec2> stems = {
        {0.40f, 0.70f}, {0.40f, 0.22f}, {0.76f, 0.14f}, {0.76f, 0.62f}};
    // Stems and note heads share one ink pass followed by one fill pass, so no border shows where
    // a head meets its stem.
    Stroke(p, stems, kPurple, 0.08f, true);
    p.Ellipse(0.31f, 0.72f, 0.13f + p.Border(), 0.10f + p.Border(), p.Ink(), -20);
    p.Ellipse(0.67f, 0.64f, 0.13f + p.Border(), 0.10f + p.Border(), p.Ink(), -20);
    Stroke(p, stems, kPurple, 0.08f, false);
    p.Ellipse(0.31f, 0.72f, 0.13f, 0.10f, kPurple, -20);
    p.Ellipse(0.67f, 0.64f, 0.13f, 0.10f, kPurple, -20);
    p.Gleam(0.27f, 0.68f, 0.04f, 0.025f);
}

// The settings' switches: a pill with its knob at the right and green when on.
void Switch(Pen& p, bool on) {
    // The rounding of 0.20 is half the height of 0.40, which makes the ends full half circles. The
    // knob's centre at 0.30 or 0.70 is the centre of one of those ends.
    p.Rect(0.10f, 0.30f, 0.90f, 0.70f, on ? kGreen : Rgb(190, 190, 205), 0.20f);
    p.Rect(0.16f, 0.34f, 0.84f, 0.46f, Rgb(255, 255, 255, 0.25f), 0.06f, false);
    p.Circle(on ? 0.70f : 0.30f, 0.50f, 0.16f, kWhite);
}

// The treasure chest of the key boxes, in parts that share one square so that at rest they
// stack into the whole chest: the body, the lid, the lock on its front and the dark opening
// the lid uncovers. Its skeleton (assets/skeletons) moves them.
const ImU32 kWood = Rgb(206, 118, 62), kWoodDeep = Rgb(160, 82, 44);

void ChestBase(Pen& p) {
    p.Rect(0.10f, 0.47f, 0.90f, 0.90f, kWood, 0.07f);
    p.Rect(0.12f, 0.80f, 0.88f, 0.88f, kWoodDeep, 0.05f, false);
    p.Line(0.13f, 0.67f, 0.87f, 0.67f, kWoodDeep, 0.022f);
    p.Rect(0.20f, 0.48f, 0.29f, 0.89f, kGold, 0.02f);
    p.Rect(0.71f, 0.48f, 0.80f, 0.89f, kGold, 0.02f);
    p.Rect(0.10f, 0.47f, 0.90f, 0.53f, kGold, 0.02f);
    p.Gleam(0.17f, 0.60f, 0.05f, 0.025f);
}

void ChestLid(Pen& p) {
    // The lid ends at 0.50 while the body starts at 0.47, so the closed chest shows no gap between
    // them.
    p.Rect(0.08f, 0.20f, 0.92f, 0.50f, kWood, 0.13f);
    p.Rect(0.10f, 0.36f, 0.90f, 0.44f, kWoodDeep, 0.03f, false);
    p.Rect(0.19f, 0.21f, 0.29f, 0.49f, kGold, 0.03f);
    p.Rect(0.71f, 0.21f, 0.81f, 0.49f, kGold, 0.03f);
    p.Rect(0.08f, 0.44f, 0.92f, 0.50f, kGoldDeep, 0.02f);
    p.Gleam(0.40f, 0.27f, 0.12f, 0.035f);
}

void ChestLock(Pen& p) {
    p.Rect(0.41f, 0.47f, 0.59f, 0.65f, kGold, 0.04f);
    p.Circle(0.5f, 0.545f, 0.025f, kInk, false);
    p.Rect(0.49f, 0.55f, 0.51f, 0.61f, kInk, 0.01f, false);
    p.Gleam(0.45f, 0.50f, 0.025f, 0.012f);
}

void ChestInside(Pen& p) {
    // Lies wholly within the area of the lid and body at rest, so it has to be drawn behind them
    // to stay hidden until the lid moves.
    p.Rect(0.12f, 0.38f, 0.88f, 0.52f, Rgb(74, 40, 44), 0.05f);
    p.Ellipse(0.5f, 0.47f, 0.30f, 0.04f, Rgb(255, 214, 90, 0.85f));
}

// Soft light: rings of faint yellow that add up to a bright middle. No ink, so it glows.
void Glow(Pen& p) {
    // The radii shrink evenly from 0.48 to about 0.107, so the middle lies under all eight discs.
    // Eight layers at 0.17 together cover about 0.77 of what is behind them, while the rim gets a
    // single layer.
    for (int i = 0; i < 8; ++i)
        p.Circle(0.5f, 0.5f, 0.48f * (1 - i / 9.0f), Rgb(255, 190, 40, 0.17f), false);
    p.Circle(0.5f, 0.5f, 0.12f, Rgb(255, 250, 220, 0.6f), false);
}

// A four-pointed twinkle.
void Sparkle(Pen& p) {
    // A warm rim first, so it twinkles on the pale cards as well as on the sky.
    const ImU32 rim = Rgb(255, 168, 28), light = Rgb(255, 246, 180);
    // Each twinkle is two thin crossed diamonds, because the four-pointed outline is concave and
    // could not be filled as one convex polygon.
    p.Poly({{0.5f, 0.0f}, {0.64f, 0.5f}, {0.5f, 1.0f}, {0.36f, 0.5f}}, rim, false);
    p.Poly({{0.0f, 0.5f}, {0.5f, 0.36f}, {1.0f, 0.5f}, {0.5f, 0.64f}}, rim, false);
    p.Poly({{0.5f, 0.10f}, {0.58f, 0.5f}, {0.5f, 0.90f}, {0.42f, 0.5f}}, light, false);
    p.Poly({{0.10f, 0.5f}, {0.5f, 0.42f}, {0.90f, 0.5f}, {0.5f, 0.58f}}, light, false);
    p.Circle(0.5f, 0.5f, 0.09f, kWhite, false);
}

// A plain function pointer is enough, since the lambdas in the tables capture nothing. The names
// are string literals, so views of them stay valid for the whole run.
struct IconEntry {
    std::string_view name;
    void (*draw)(Pen&);
};

// The order of the rows is the order IconNames() returns. A new row also becomes known to
// IsSprite, DrawSprite and the cache.
const IconEntry kIcons[] = {
    {"coin", Coin},
    {"key", KeyIcon},
    {"video", Video},
    {"lock", Lock},
    {"gift", Gift},
    {"gear", Gear},
    {"star", StarIcon},
    {"hider_free", [](Pen& p) { Hider(p, false); }},
    {"hider_caught", [](Pen& p) { Hider(p, true); }},
    {"booster_speed", BoosterSpeed},
    {"booster_speedx2", BoosterSpeedX2},
    {"booster_ghost", BoosterGhost},
    {"booster_box", BoosterBox},
    {"tab_hat", TabHat},
    {"tab_body", TabBody},
    {"tab_seeker", TabSeeker},
    {"pointer", Pointer},
    {"close", Close},
    {"check", Check},
    {"heart", Heart},
    {"sound", Speaker},
    {"music", Music},
    {"switch_on", [](Pen& p) { Switch(p, true); }},
    {"switch_off", [](Pen& p) { Switch(p, false); }},
};

// Parts of skeletons rather than icons of their own: drawn like icons, but left out of the
// icon list (and its demo sheet), and never cached, since their sizes change every frame.
const IconEntry kParts[] = {
    {"chest_base", ChestBase},
    {"chest_lid", ChestLid},
    {"chest_lock", ChestLock},
    {"chest_inside", ChestInside},
    {"glow", Glow},
    {"sparkle", Sparkle},
};

// The chunky button: a darker lip under a bright face with a gloss band; pressed, the face
// sinks onto the lip.
void ChunkyButton(ImDrawList& dl, const Box& b, const SpriteLook& look) {
    const float u = look.pixelsPerUnit;
    const float lip = ButtonLip(b, u);
    // A rounding of zero means the default: 35% of the height, but at most 28 units. A button 100
    // pixels high at one pixel per unit gets 28, one 40 high gets 14.
    const float round =
        look.rounding > 0 ? look.rounding * u : std::min(b.Size().y * 0.35f, 28 * u);
    const float border = std::max(1.0f, 3 * u);
    const ImU32 ink = FromColor({0.21f, 0.13f, 0.31f, look.tint.a});
    // Pressing moves the face's top down by the lip, and `faceHi` moves its bottom by the same
    // amount, so its height stays put. For a box 100 high with a lip of 8, the face runs from 0 to
    // 92, or from 8 to 100 when pressed.
    const ImVec2 lo{b.min.x, b.min.y + (look.pressed ? lip : 0)};
    const ImVec2 hi{b.max.x, b.max.y};
    dl.AddRectFilled({b.min.x, b.min.y + lip}, hi, ink, round);
    // The lip is the tint at 72% brightness, inset by the border so that ink remains around it.
    dl.AddRectFilled({b.min.x + border, b.min.y + lip}, {hi.x - border, hi.y - border},
                     FromColor(look.tint, 0.72f), round - border);
    const ImVec2 faceHi{hi.x, hi.y - (look.pressed ? 0 : lip)};
    dl.AddRectFilled(lo, faceHi, ink, round);
    dl.AddRectFilled({lo.x + border, lo.y + border}, {faceHi.x - border, faceHi.y - border},
                     FromColor(look.tint), round - border);
    const float faceH = faceHi.y - lo.y;
    // The gloss is placed by the face's own height, from about 8% to 42% of it, so it sinks along
    // with a pressed face.
    dl.AddRectFilled({lo.x + border + round * 0.4f, lo.y + border + faceH * 0.08f},
                     {faceHi.x - border - round * 0.4f, lo.y + faceH * 0.42f},
                     IM_COL32(255, 255, 255, static_cast<int>(70 * Clamp01(look.tint.a))),
                     round * 0.6f);
}

// A popup's card: a white-rimmed panel with a soft shadow under it.
void Card(ImDrawList& dl, const Box& b, const SpriteLook& look) {
    const float u = look.pixelsPerUnit;
    const float round = (look.rounding > 0 ? look.rounding : 36) * u;
    // The shadow is the card's own shape moved 10 units down, so it reaches that far below the
    // box.
    dl.AddRectFilled({b.min.x, b.min.y + 10 * u}, {b.max.x, b.max.y + 10 * u},
                     IM_COL32(20, 10, 40, 90), round);
    dl.AddRectFilled({b.min.x, b.min.y}, {b.max.x, b.max.y},
                     FromColor({0.21f, 0.13f, 0.31f, look.tint.a}), round);
    dl.AddRectFilled({b.min.x + 4 * u, b.min.y + 4 * u}, {b.max.x - 4 * u, b.max.y - 4 * u},
                     FromColor({1, 1, 1, look.tint.a}), round - 4 * u);
    // Each layer's corner radius shrinks by its inset, which keeps the corners concentric: with
    // the default of 36 units the radii are 36, 32 and 24.
    dl.AddRectFilled({b.min.x + 12 * u, b.min.y + 12 * u}, {b.max.x - 12 * u, b.max.y - 12 * u},
                     FromColor(look.tint), round - 12 * u);
}

}  // namespace

float ButtonLip(const Box& box, float pixelsPerUnit) {
    // Eight units, but at most 12% of the height so that a low button keeps most of its face: at
    // one pixel per unit, a height of 100 gives 8 and a height of 40 gives 4.8.
    return std::min(8 * pixelsPerUnit, box.Size().y * 0.12f);
}

const std::vector<std::string_view>& IconNames() {
    // Built on the first call and kept for the rest of the run, so callers may hold on to the
    // reference.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> v;
        for (const auto& e : kIcons)
            v.push_back(e.name);
        return v;
    }();
    return names;
}

bool IsSprite(std::string_view name) {
    // These three have no table row because DrawSprite handles them by name; another sprite of
    // that kind has to be added in both places.
    if (name == "button" || name == "card" || name == "circle") return true;
    for (const auto& e : kIcons) {
        if (e.name == name) return true;
    }
    for (const auto& e : kParts) {
        if (e.name == name) return true;
    }
    return false;
}

// The radius is in pixels, unlike SpriteLook's rounding, which is in reference units.
void DrawPanel(ImDrawList& dl, const Box& box, Color color, float roundingPx) {
    dl.AddRectFilled({box.min.x, box.min.y}, {box.max.x, box.max.y}, FromColor(color), roundingPx);
}

bool IconCache::Draw(ImDrawList& dl, std::string_view name, const Box& box, Color tint) {
    const IconEntry* icon = nullptr;
    for (const auto& e : kIcons) {
        if (e.name == name) icon = &e;
    }
    // Only the icon table is searched, so skeleton parts, `button`, `card` and `circle` also
    // return false and have to go through DrawSprite.
    if (icon == nullptr) return false;
    const float side = std::min(box.Size().x, box.Size().y);
    // Written as a negation so that a NaN side is caught too. The name is known, so the answer is
    // still true although nothing is drawn.
    if (!(side > 0)) return true;
    // Sizes are rounded to a quarter pixel so that nearly equal boxes share an entry: a side of
    // 24.1 gives key 96, which is drawn 24 pixels wide.
    const int key = static_cast<int>(std::lround(side * 4));
    Entry* entry = nullptr;
    for (auto& e : entries_) {
        if (e.side == key && e.name == icon->name) entry = &e;
    }
    if (entry == nullptr) {
        // A widget pulsing in size would make a new size every frame; start over rather than
        // grow without end.
        if (entries_.size() >= 96) entries_.clear();
        if (!scratch_) scratch_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
        ImDrawList& rec = *scratch_;
        // Resetting starts the vertex count at zero, so the recorded indices are relative to the
        // icon's own first vertex and can be rebased on copying.
        rec._ResetForNewFrame();
        rec.PushClipRectFullScreen();
        // The recorded texture coordinates are copied unchanged, so the recording uses the same
        // texture as the target list.
        rec.PushTextureID(dl._CmdHeader.TextureId);
        // Recorded at the origin and in white, which lets one entry serve every position and tint.
        // It is drawn at the rounded size, not at the box's exact side.
        Pen pen{rec, {0, 0}, key / 4.0f, Color::White()};
        icon->draw(pen);
        Entry fresh;
        fresh.name = icon->name;
        fresh.side = key;
        fresh.vertices.assign(rec.VtxBuffer.Data, rec.VtxBuffer.Data + rec.VtxBuffer.Size);
        fresh.indices.assign(rec.IdxBuffer.Data, rec.IdxBuffer.Data + rec.IdxBuffer.Size);
        entries_.push_back(std::move(fresh));
        // Taken only after the push, because growing the vector may move the entries.
        entry = &entries_.back();
    }
    const int nv = static_cast<int>(entry->vertices.size());
    const int ni = static_cast<int>(entry->indices.size());
    if (nv == 0) return true;
    dl.PrimReserve(ni, nv);
    // Read after PrimReserve, which may start a new vertex offset and set this counter back to
    // zero when 16-bit indices would run out.
    const ImDrawIdx base = static_cast<ImDrawIdx>(dl._VtxCurrentIdx);
    const Vec2 c = box.Center();
    // An eighth of the key is half the drawn side, so the icon stays centred even though its size
    // was rounded: key 96 is 24 pixels wide and starts 12 left of the centre.
    const ImVec2 at{c.x - key / 8.0f, c.y - key / 8.0f};
    // A white tint would leave the colours as they are, so the usual untinted copy skips the
    // arithmetic.
    const bool plain = tint == Color::White();
    for (const ImDrawVert& v : entry->vertices) {
        ImDrawVert& out = *dl._VtxWritePtr++;
        out.pos = {v.pos.x + at.x, v.pos.y + at.y};
        out.uv = v.uv;
        out.col = plain ? v.col : Tinted(v.col, tint);
    }
    for (ImDrawIdx i : entry->indices)
        *dl._IdxWritePtr++ = static_cast<ImDrawIdx>(base + i);
    // PrimReserve makes room but does not advance this counter; without the step, the next shape's
    // indices would point at this icon's vertices.
    dl._VtxCurrentIdx += static_cast<unsigned int>(nv);
    return true;
}

bool DrawSprite(ImDrawList& dl, std::string_view name, const Box& box, const SpriteLook& look) {
    if (name == "button") {
        ChunkyButton(dl, box, look);
        return true;
    }
    if (name == "card") {
        Card(dl, box, look);
        return true;
    }
    if (name == "circle") {
        const Vec2 c = box.Center();
        dl.AddCircleFilled({c.x, c.y}, 0.5f * std::min(box.Size().x, box.Size().y),
                           FromColor(look.tint), 48);
        return true;
    }
    // A generic lambda, because the two tables are arrays of different lengths and therefore of
    // different types.
    auto drawFrom = [&](const auto& table) {
        for (const auto& e : table) {
            if (e.name != name) continue;
            // The icon keeps its square shape in the middle of the box: in a box 40 by 20 at the
            // origin, the side is 20 and drawing starts at (10, 0).
            const float side = std::min(box.Size().x, box.Size().y);
            const Vec2 c = box.Center();
            Pen pen{dl, {c.x - side / 2, c.y - side / 2}, side, look.tint};
            e.draw(pen);
            return true;
        }
        return false;
    };
    // The parts are searched only when no icon matched, so an icon would win if both tables held
    // the same name.
    return drawFrom(kIcons) || drawFrom(kParts);
}

}  // namespace vorla
