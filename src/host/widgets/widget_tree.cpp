/*
 * Flattens the active scene objects into a list of placed nodes and finds the node a tap lands on.
 * SetWindow fixes the canvas, then Layout walks the roots depth first, placing a widget from its
 * parent's stored node; a grid's subtree is placed again once its cells can be counted. Parents
 * stand before children in the list, so a parent's box is settled before a child reads it, and hit
 * testing runs backwards to meet the topmost node first. Nodes hold raw pointers to objects and
 * components, so a list made before one of them was destroyed must not be used after.
 */
#include "host/widgets/widget_tree.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "core/scene_object.h"
#include "core/widget_mask.h"

namespace vorla {

namespace {

// The rect a widget is placed by on this canvas: its own, or its landscape one.
struct Chosen {
    RectSpec spec;
    float scale = 1;
};

// The landscape values apply only when the widget has them switched on; otherwise its ordinary
// rect serves both orientations.
Chosen Choose(const WidgetRect& r, bool landscape) {
    if (landscape && r.wide)
        return {{r.wideAnchorMin, r.wideAnchorMax, r.widePivot, r.wideSize, r.wideOffset},
                r.wideScale};
    return {{r.anchorMin, r.anchorMax, r.pivot, r.size, r.offset}, r.scale};
}

}  // namespace

// Leaves the existing nodes where they were: Layout has to run again before drawing or hit testing
// matches the new size.
void WidgetTree::SetWindow(Vec2 pixels, SafeInsets safe) {
    window_ = pixels;
    safe_ = safe;
    canvas_ = MakeCanvas(pixels, safe);
}

void WidgetTree::Layout(const std::vector<SceneObject*>& roots) {
    nodes_.clear();
    for (SceneObject* root : roots) {
        if (root != nullptr) Visit(*root, -1);
    }
}

void WidgetTree::Visit(SceneObject& object, int parent) {
    // Returning here drops the whole subtree, not just this object.
    if (!object.ActiveInHierarchy() || object.IsDestroyed()) return;
    // One pass over the object's components by exact type: the widget kinds are leaves, and
    // this runs for every widget every frame, where a dynamic_cast per kind showed up.
    WidgetNode n;
    bool masked = false;
    for (const auto& c : object.Components()) {
        // A disabled WidgetRect counts as absent, so its object becomes a plain group and its
        // children are placed in the frame of the nearest ancestor that has a node.
        if (!c->enabled) continue;
        Component* raw = c.get();
        const std::type_info& t = typeid(*raw);
        if (t == typeid(WidgetRect)) {
            n.rect = static_cast<WidgetRect*>(raw);
        } else if (t == typeid(Image)) {
            n.image = static_cast<Image*>(raw);
        } else if (t == typeid(Label)) {
            n.label = static_cast<Label*>(raw);
        } else if (t == typeid(Button)) {
            n.button = static_cast<Button*>(raw);
        } else if (t == typeid(TextInput)) {
            n.input = static_cast<TextInput*>(raw);
        } else if (t == typeid(ScrollGrid)) {
            n.grid = static_cast<ScrollGrid*>(raw);
        } else if (t == typeid(SkeletonView)) {
            n.skeleton = static_cast<SkeletonView*>(raw);
        } else if (t == typeid(Mask)) {
            masked = true;
        }
    }
    if (n.rect == nullptr) {
        // Plain objects group widgets without taking part in the layout.
        for (SceneObject* child : object.Children())
            Visit(*child, parent);
        return;
    }
    WidgetRect* rect = n.rect;
    n.object = &object;
    // A grid clips its content even without a Mask component, which is what hides the cells
    // scrolled out of it.
    n.mask = masked || n.grid != nullptr;
    n.parent = parent;

    Box parentBox;
    Placement parentPlace;
    // Roots are laid out on the canvas but clipped to the whole window.
    Box parentClip{{0, 0}, window_};
    if (parent < 0) {
        parentBox = {{0, 0}, canvas_.size};
        parentPlace.scale = canvas_.scale;
        parentPlace.move = canvas_.origin;
    } else {
        // This reference must not outlive the block: the push_back below may move the nodes, so
        // what is needed is copied out.
        const WidgetNode& p = nodes_[static_cast<size_t>(parent)];
        parentBox = p.local;
        parentPlace = p.place;
        // A mask narrows the clip of its children only; the masking widget keeps the clip it
        // inherited.
        parentClip = p.mask ? Intersect(p.clip, p.bounds) : p.clip;
    }
    const Chosen chosen = Choose(*rect, canvas_.landscape);
    n.local = PlaceRect(parentBox, chosen.spec);
    // The pivot is a fraction of the box: a box from x 100, 200 wide, with pivot 0.5 turns about x
    // 200.
    n.pivot = {n.local.min.x + n.local.Size().x * chosen.spec.pivot.x,
               n.local.min.y + n.local.Size().y * chosen.spec.pivot.y};
    n.place = PlaceAbout(parentPlace, n.pivot, rect->angle, chosen.scale);
    n.bounds = ScreenBounds(n.place, n.local);
    n.clip = parentClip;

    // Kept as an index because visiting the children grows the vector.
    const int self = static_cast<int>(nodes_.size());
    nodes_.push_back(n);
    const size_t firstChild = nodes_.size();
    for (SceneObject* child : object.Children())
        Visit(*child, self);
    if (n.grid != nullptr) PlaceGridCells(self, static_cast<int>(firstChild));
}

// Cells are placed after the children were laid out as usual; then each cell takes its slot
// and its subtree is laid out again inside it.
void WidgetTree::PlaceGridCells(int gridNode, int firstChild) {
    // Nothing below adds nodes, so this reference holds to the end of the method.
    WidgetNode& g = nodes_[static_cast<size_t>(gridNode)];
    ScrollGrid& grid = *g.grid;
    const Vec2 area = g.local.Size();
    const float stepX = grid.cellSize.x + grid.spacing.x;
    const float stepY = grid.cellSize.y + grid.spacing.y;
    // A negative wideColumns falls back to columns, while 0 in the chosen value means as many as
    // fit.
    int columns = canvas_.landscape && grid.wideColumns >= 0 ? grid.wideColumns : grid.columns;
    if (columns <= 0) {
        // The last column has no spacing after it, so one spacing is added to make every column
        // cost stepX. With width 500, padding 10, cells of 100 and spacing 20, room is 500 and the
        // step 120, giving 4 columns that take 480.
        const float room = area.x - 2 * grid.padding.x + grid.spacing.x;
        columns = stepX > 0 ? static_cast<int>(std::floor(room / stepX)) : 1;
    }
    // Keeps the divisions below from dividing by zero when the area is narrower than one cell.
    columns = std::max(1, columns);

    int cells = 0;
    for (size_t i = static_cast<size_t>(firstChild); i < nodes_.size(); ++i) {
        // Only nodes directly under the grid are cells; objects without a rect in between do not
        // count, as their children carry the grid's index.
        if (nodes_[i].parent == gridNode) ++cells;
    }
    // Rounds up so a part-filled row counts: 7 cells in 3 columns make 3 rows.
    const int rows = (cells + columns - 1) / columns;
    const float content =
        rows == 0 ? 0 : 2 * grid.padding.y + rows * grid.cellSize.y + (rows - 1) * grid.spacing.y;
    const float maxScroll = std::max(0.0f, content - area.y);
    // Written as a negation so that NaN is reset along with negative values.
    if (!(grid.scroll >= 0)) grid.scroll = 0;
    // The clamped value is stored back in the component: content of 900 in an area of 600 scrolls
    // at most 300, and shorter content not at all.
    grid.scroll = std::min(grid.scroll, maxScroll);

    const Placement gridPlace = g.place;
    const Box gridClip = Intersect(g.clip, g.bounds);
    int cell = -1;
    for (size_t i = static_cast<size_t>(firstChild); i < nodes_.size(); ++i) {
        WidgetNode& n = nodes_[i];
        if (n.parent == gridNode) {
            ++cell;
            // Cells fill row by row: with 3 columns, cell 7 lands in column 1 of row 2, counting
            // from 0.
            const Vec2 at{g.local.min.x + grid.padding.x + (cell % columns) * stepX,
                          g.local.min.y + grid.padding.y + (cell / columns) * stepY - grid.scroll};
            // The cell's rect keeps its pivot and turn; only its box is the cell.
            const Box cellBox{at, at + grid.cellSize};
            const Chosen chosen = Choose(*n.rect, canvas_.landscape);
            n.local = cellBox;
            n.pivot = {cellBox.min.x + grid.cellSize.x * chosen.spec.pivot.x,
                       cellBox.min.y + grid.cellSize.y * chosen.spec.pivot.y};
            n.place = PlaceAbout(gridPlace, n.pivot, n.rect->angle, chosen.scale);
            n.bounds = ScreenBounds(n.place, n.local);
            n.clip = gridClip;
            continue;
        }
        // A descendant of a cell: relaid within its parent, whose box has already moved.
        const WidgetNode& p = nodes_[static_cast<size_t>(n.parent)];
        const Chosen chosen = Choose(*n.rect, canvas_.landscape);
        n.local = PlaceRect(p.local, chosen.spec);
        n.pivot = {n.local.min.x + n.local.Size().x * chosen.spec.pivot.x,
                   n.local.min.y + n.local.Size().y * chosen.spec.pivot.y};
        n.place = PlaceAbout(p.place, n.pivot, n.rect->angle, chosen.scale);
        n.bounds = ScreenBounds(n.place, n.local);
        n.clip = p.mask ? Intersect(p.clip, p.bounds) : p.clip;
    }
}

// Gives -1 for an object that got no node, such as an inactive one or one without an enabled rect.
int WidgetTree::Find(const SceneObject* object) const {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].object == object) return static_cast<int>(i);
    }
    return -1;
}

int WidgetTree::HitTest(Vec2 screen) const {
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        const WidgetNode& n = nodes_[static_cast<size_t>(i)];
        // A button that cannot be pressed is passed over even if its own image takes taps, so the
        // tap may reach what lies behind it.
        if (n.button != nullptr && !n.button->interactable) continue;
        if (n.input != nullptr && !n.input->interactable) continue;
        const bool stops = (n.button != nullptr) || (n.input != nullptr) || (n.grid != nullptr) ||
                           (n.image != nullptr && n.image->raycastTarget);
        if (!stops || !n.clip.Contains(screen)) continue;
        // The pixel is taken back into the widget's own frame, so a turned widget is hit by its
        // real box and not by its wider screen bounds.
        if (n.local.Contains(n.place.Inverse(screen))) return i;
    }
    return -1;
}

// Climbs from the node that was hit, so a tap on a picture inside a button reaches the button, and
// a button inside a grid is found before the grid. A node of -1 gives -1.
int WidgetTree::HandlerOf(int node) const {
    for (int i = node; i >= 0; i = nodes_[static_cast<size_t>(i)].parent) {
        const WidgetNode& n = nodes_[static_cast<size_t>(i)];
        if (n.button != nullptr && n.button->interactable) return i;
        if (n.input != nullptr && n.input->interactable) return i;
        if (n.grid != nullptr) return i;
    }
    return -1;
}

}  // namespace vorla
