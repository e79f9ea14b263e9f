#pragma once
// The widgets of the loaded scenes laid out for one window: a flat list in drawing order
// (a parent before its children, later siblings on top), rebuilt whenever asked, with hit
// testing on it. Runs the same with or without a window.
#include <vector>

#include "core/widget_button.h"
#include "core/widget_grid.h"
#include "core/widget_image.h"
#include "core/widget_label.h"
#include "core/widget_rect.h"
#include "core/widget_skeleton.h"
#include "core/widget_text_input.h"
#include "host/widgets/layout.h"

namespace vorla {

class SceneObject;

struct WidgetNode {
    SceneObject* object = nullptr;
    WidgetRect* rect = nullptr;
    Image* image = nullptr;
    Label* label = nullptr;
    Button* button = nullptr;
    TextInput* input = nullptr;
    ScrollGrid* grid = nullptr;
    SkeletonView* skeleton = nullptr;
    bool mask = false;
    int parent = -1;
    Box local;        // in the frame `place` maps to pixels
    Vec2 pivot;       // in local units: what the widget turns and scales about
    Placement place;  // local units -> pixels
    Box bounds;       // pixels
    Box clip;         // pixels: the part of the screen this node may draw on and be hit in
    bool Visible() const { return clip.max.x > clip.min.x && clip.max.y > clip.min.y; }
};

class WidgetTree {
public:
    void SetWindow(Vec2 pixels, SafeInsets safe = {});
    const Canvas& GetCanvas() const { return canvas_; }
    Vec2 WindowSize() const { return window_; }

    // Lays out every active widget under these roots, in their order.
    void Layout(const std::vector<SceneObject*>& roots);
    const std::vector<WidgetNode>& Nodes() const { return nodes_; }
    int Find(const SceneObject* object) const;

    // The topmost node that stops a tap at this pixel, or -1.
    int HitTest(Vec2 screen) const;
    // The node that acts on a tap that hit `node`: itself or the nearest ancestor with an
    // interactable button or field, or a grid to drag; -1 when none.
    int HandlerOf(int node) const;
    // The handler a tap at this pixel reaches.
    int HandlerAt(Vec2 screen) const {
        const int hit = HitTest(screen);
        return hit < 0 ? -1 : HandlerOf(hit);
    }

private:
    void Visit(SceneObject& object, int parent);
    void PlaceGridCells(int gridNode, int firstChild);

    Vec2 window_{540, 960};
    SafeInsets safe_;
    Canvas canvas_ = MakeCanvas({540, 960});
    std::vector<WidgetNode> nodes_;
};

}  // namespace vorla
