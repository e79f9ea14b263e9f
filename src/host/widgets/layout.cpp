/*
 * Turns a window size into a canvas in reference units, places rects inside parent boxes, and maps
 * local boxes to pixels through nested turns and scales. PlaceRect yields an unturned box in its
 * parent's units; PlaceAbout adds a turn and scale about a point and joins them to the parent's
 * placement through Then. The functions keep no state, so equal arguments give equal results.
 */
#include "host/widgets/layout.h"

#include <algorithm>
#include <cmath>

namespace vorla {

Box Intersect(const Box& a, const Box& b) {
    Box r{{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
          {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
    // Boxes that don't overlap would come out inverted; this collapses them to zero size, and
    // Contains is then false for every point.
    r.max.x = std::max(r.max.x, r.min.x);
    r.max.y = std::max(r.max.y, r.min.y);
    return r;
}

Canvas MakeCanvas(Vec2 windowPixels, SafeInsets safe) {
    Canvas c;
    // The floor of one pixel keeps the scale above zero, so the division for the size below stays
    // finite even when the insets exceed the window.
    const Vec2 area{std::max(1.0f, windowPixels.x - safe.left - safe.right),
                    std::max(1.0f, windowPixels.y - safe.top - safe.bottom)};
    c.landscape = area.x > area.y;
    const Vec2 ref =
        c.landscape ? Vec2{kReferencePortrait.y, kReferencePortrait.x} : kReferencePortrait;
    // A 1080 x 2400 window gives min(2, 2.5) = 2 and a canvas of 540 x 1200: the spare height
    // becomes extra units.
    c.scale = std::min(area.x / ref.x, area.y / ref.y);
    c.origin = {safe.left, safe.top};
    c.size = area / c.scale;
    return c;
}

Box PlaceRect(const Box& parent, const RectSpec& s) {
    const Vec2 ps = parent.Size();
    const Vec2 a0{parent.min.x + ps.x * s.anchorMin.x, parent.min.y + ps.y * s.anchorMin.y};
    const Vec2 a1{parent.min.x + ps.x * s.anchorMax.x, parent.min.y + ps.y * s.anchorMax.y};
    // Size is added to the anchor span, so it can be negative: anchors 0 and 1 in a 400-wide
    // parent with size -40 give 360, running from 20 to 380 with a centred pivot.
    const Vec2 size = (a1 - a0) + s.size;
    const Vec2 pivotAt{a0.x + (a1.x - a0.x) * s.pivot.x + s.offset.x,
                       a0.y + (a1.y - a0.y) * s.pivot.y + s.offset.y};
    Box b;
    b.min = {pivotAt.x - size.x * s.pivot.x, pivotAt.y - size.y * s.pivot.y};
    b.max = b.min + size;
    return b;
}

namespace {

Vec2 Turn(Vec2 v, float deg) {
    if (deg == 0) return v;
    const double r = deg * (3.14159265358979323846 / 180.0);
    const double c = std::cos(r), s = std::sin(r);
    // y grows downwards, so this turns clockwise on screen.
    return {static_cast<float>(c * v.x - s * v.y), static_cast<float>(s * v.x + c * v.y)};
}

}  // namespace

Vec2 Placement::Apply(Vec2 local) const {
    return Turn(local * scale, angleDeg) + move;
}

Vec2 Placement::Inverse(Vec2 screen) const {
    if (scale == 0) return {};
    return Turn(screen - move, -angleDeg) / scale;
}

Placement Placement::Then(const Placement& inner) const {
    Placement r;
    r.scale = scale * inner.scale;
    r.angleDeg = angleDeg + inner.angleDeg;
    // A uniform scale commutes with a turn, so scales multiply, angles add, and only the inner
    // move has to pass through this placement.
    r.move = Apply(inner.move);
    return r;
}

Placement PlaceAbout(const Placement& parent, Vec2 pivot, float angleDeg, float scale) {
    // local -> pivot + turn(scale * (local - pivot)), in the parent's units.
    Placement inner;
    inner.scale = scale;
    inner.angleDeg = angleDeg;
    // Chosen so that the pivot maps to itself: pivot (10, 0) at scale 2 without a turn gives move
    // (-10, 0), and 10 * 2 - 10 is 10 again.
    inner.move = pivot - Turn(pivot * scale, angleDeg);
    return parent.Then(inner);
}

Box ScreenBounds(const Placement& p, const Box& local) {
    const Vec2 corners[4] = {p.Apply(local.min), p.Apply({local.max.x, local.min.y}),
                             p.Apply(local.max), p.Apply({local.min.x, local.max.y})};
    Box b{corners[0], corners[0]};
    for (const Vec2& c : corners) {
        b.min = {std::min(b.min.x, c.x), std::min(b.min.y, c.y)};
        b.max = {std::max(b.max.x, c.x), std::max(b.max.y, c.y)};
    }
    return b;
}

}  // namespace vorla
