#pragma once
// Where a widget sits on screen. Every screen is laid out against one reference canvas,
// 540 x 960 units in a portrait window and 960 x 540 in a landscape one, scaled to the window
// so the whole reference fits; the extra room of a window with another shape goes to the
// anchors. y grows downwards and (0, 0) is the top left corner of the parent.
//
// The rect: the anchors pick a box inside the parent rect (anchorMin, anchorMax as fractions
// of it); size is added to that box and offset moves the pivot away from its anchored spot.
// With both anchors at one point, size is simply the widget's size.
#include "core/component.h"
#include "core/fields.h"
#include "core/math.h"

namespace vorla {

class WidgetRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 offset{0, 0};
    // Degrees, clockwise on screen, about the pivot; children turn with it.
    float angle = 0;
    float scale = 1;
    // With `wide` set, a landscape canvas places the widget by these instead, so that a
    // screen may set side by side what a portrait window stacks.
    bool wide = false;
    Vec2 wideAnchorMin{0.5f, 0.5f};
    Vec2 wideAnchorMax{0.5f, 0.5f};
    Vec2 widePivot{0.5f, 0.5f};
    Vec2 wideSize{100, 100};
    Vec2 wideOffset{0, 0};
    float wideScale = 1;

    static void Describe(Fields<WidgetRect>& f) {
        f.Add("anchorMin", &WidgetRect::anchorMin);
        f.Add("anchorMax", &WidgetRect::anchorMax);
        f.Add("pivot", &WidgetRect::pivot);
        f.Add("size", &WidgetRect::size);
        f.Add("offset", &WidgetRect::offset);
        f.Add("angle", &WidgetRect::angle);
        f.Add("scale", &WidgetRect::scale);
        f.Add("wide", &WidgetRect::wide);
        f.Add("wideAnchorMin", &WidgetRect::wideAnchorMin);
        f.Add("wideAnchorMax", &WidgetRect::wideAnchorMax);
        f.Add("widePivot", &WidgetRect::widePivot);
        f.Add("wideSize", &WidgetRect::wideSize);
        f.Add("wideOffset", &WidgetRect::wideOffset);
        f.Add("wideScale", &WidgetRect::wideScale);
    }
};

}  // namespace vorla
