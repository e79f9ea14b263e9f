#pragma once
// The layout arithmetic of the widget layer, free of any scene: the canvas a window gets and
// where one rect lands in its parent. Kept apart so the rules can be checked by table.
#include "core/math.h"

namespace vorla {

struct Box {
    Vec2 min, max;
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
    }
};

Box Intersect(const Box& a, const Box& b);

// Pixels the system keeps for itself at each edge (a notch, rounded corners, a banner).
struct SafeInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
};

inline constexpr Vec2 kReferencePortrait{540, 960};

// The reference turns with the window: a landscape window is laid out against 960 x 540.
// The scale is the smaller of the two ratios, so the whole reference always fits inside the
// safe area and the spare length of the other side is handed to the anchors.
struct Canvas {
    float scale = 1;  // pixels per reference unit
    Vec2 origin;      // pixel position of the canvas's top-left corner (the safe area's)
    Vec2 size;        // in reference units
    bool landscape = false;
};

Canvas MakeCanvas(Vec2 windowPixels, SafeInsets safe = {});

struct RectSpec {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vec2 size{100, 100}, offset;
};

// The rect in the parent's own units.
Box PlaceRect(const Box& parent, const RectSpec& spec);

// A turn and uniform scale about a point and a move: what any nesting of widget rects
// amounts to, from a widget's own units to pixels.
struct Placement {
    float scale = 1;
    float angleDeg = 0;
    Vec2 move;  // pixel position of local (0, 0)
    Vec2 Apply(Vec2 local) const;
    Vec2 Inverse(Vec2 screen) const;
    // Then `inner` inside this one.
    Placement Then(const Placement& inner) const;
    bool Turned() const { return angleDeg != 0; }
};

// The local-to-screen placement of a rect turned and scaled about its pivot point.
Placement PlaceAbout(const Placement& parent, Vec2 pivotLocal, float angleDeg, float scale);

// Pixel bounding box of a local box.
Box ScreenBounds(const Placement& p, const Box& local);

}  // namespace vorla
