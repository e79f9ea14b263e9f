/*
 * Turns pointers, wheel, keys and text into clicks, scrolls, focus moves and edits on a tree of
 * laid-out widgets. Input that depends on positions first lays the tree out again through Refresh,
 * then finds the node that takes the point and acts on its component. Node indices belong to one
 * layout, so code that refreshes midway looks them up again. Between calls the state lives in the
 * pointer slots and in the hovered, focused and edited components. Click and end-of-edit handlers
 * may change the screen, so they run last or are followed by another Refresh.
 */
#include "host/widgets/widget_layer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/scene.h"
#include "core/scene_object.h"

namespace vorla {

namespace {
constexpr std::pair<NavKey, const char*> kNavNames[] = {
    {NavKey::Up, "Up"},       {NavKey::Down, "Down"},   {NavKey::Left, "Left"},
    {NavKey::Right, "Right"}, {NavKey::Press, "Press"}, {NavKey::Back, "Back"},
    {NavKey::Backspace, "Backspace"}};
}  // namespace

const char* NavKeyName(NavKey key) {
    for (const auto& [k, name] : kNavNames)
        if (k == key) return name;
    return "";
}

// The match is exact, case included: "up" gives nullopt.
std::optional<NavKey> NavKeyFromName(std::string_view name) {
    for (const auto& [k, n] : kNavNames)
        if (name == n) return k;
    return std::nullopt;
}

// Appends to `out` without clearing it, so the caller decides what comes before.
void CollectSceneRoots(const std::vector<std::unique_ptr<Scene>>& scenes,
                       std::vector<SceneObject*>& out) {
    for (const auto& scene : scenes) {
        if (scene == nullptr || scene->Unloading()) continue;
        for (SceneObject* root : scene->Roots())
            out.push_back(root);
    }
}

void WidgetLayer::SetWindow(Vec2 pixels, SafeInsets safe) {
    tree_.SetWindow(pixels, safe);
}

// Without a root source the layout gets an empty list. Node indices and references taken before
// this call may not fit the tree after it.
const WidgetTree& WidgetLayer::Refresh() {
    rootList_.clear();
    if (roots_) roots_(rootList_);
    tree_.Layout(rootList_);
    return tree_;
}

// Looks for the id first. With `create` it otherwise resets and takes the first slot that is
// unused or no longer down. Ids must be zero or more, since -1 marks an unused slot. Null means
// the id is unknown, or that all slots are held down.
WidgetLayer::Pointer* WidgetLayer::Find(int id, bool create) {
    for (auto& p : pointers_) {
        if (p.id == id) return &p;
    }
    if (!create) return nullptr;
    for (auto& p : pointers_) {
        if (p.id < 0 || !p.down) {
            p = Pointer{};
            p.id = id;
            return &p;
        }
    }
    return nullptr;
}

void WidgetLayer::SetHover(Button* b) {
    if (hover_.get() == b) return;
    if (Button* old = hover_.get()) old->hovered = false;
    hover_ = b;
    if (b != nullptr) b->hovered = true;
}

// The slot stays down even when no widget takes the press, so that PointerUp can still report the
// tap. An edit on another field ends before anything is pressed, because its handler may replace
// the widget under the finger.
bool WidgetLayer::PointerDown(int id, Vec2 screen) {
    Refresh();
    Pointer* p = Find(id, true);
    if (p == nullptr) return false;  // more fingers than anyone plays with
    *p = Pointer{};
    p->id = id;
    p->down = true;
    p->start = screen;
    int h = tree_.HandlerAt(screen);
    TextInput* tappedInput = h >= 0 ? tree_.Nodes()[static_cast<size_t>(h)].input : nullptr;
    if (editing_ && editing_.get() != tappedInput) {
        // The field's handler may change the screen (a debug value closes its panel), so
        // the press lands on what is there after it.
        EndEdit();
        Refresh();
        h = tree_.HandlerAt(screen);
        tappedInput = h >= 0 ? tree_.Nodes()[static_cast<size_t>(h)].input : nullptr;
    }
    // The focus ring is for keys and pads; a finger or the mouse takes it away until the
    // next arrow brings it back (a tapped field keeps it while it is edited).
    if (tappedInput == nullptr) SetFocus(nullptr);
    if (h < 0) return false;
    const WidgetNode& n = tree_.Nodes()[static_cast<size_t>(h)];
    if (n.button != nullptr) {
        p->button = n.button;
        n.button->pressed = true;
    }
    // A press inside a grid may still become a scroll of it.
    for (int i = h; i >= 0; i = tree_.Nodes()[static_cast<size_t>(i)].parent) {
        if (ScrollGrid* g = tree_.Nodes()[static_cast<size_t>(i)].grid) {
            p->grid = g;
            // Drags are measured from this value, not from the previous move, so steps do not add
            // up errors.
            p->startScroll = g->scroll;
            break;
        }
    }
    if (tappedInput != nullptr) StartEdit(tappedInput);
    return true;
}

void WidgetLayer::PointerMove(int id, Vec2 screen) {
    Refresh();
    Pointer* p = Find(id, false);
    // A pointer that is not down can only hover; one that is down never changes the hover.
    if (p == nullptr || !p->down) {
        const int h = tree_.HandlerAt(screen);
        SetHover(h >= 0 ? tree_.Nodes()[static_cast<size_t>(h)].button : nullptr);
        return;
    }
    const float units = tree_.GetCanvas().scale;
    // Pixels to reference units, so the drag threshold feels alike on any window: at scale 2 a
    // finger has to travel 24 pixels to make 12 units.
    const Vec2 moved = (screen - p->start) / units;
    if (ScrollGrid* g = p->grid.get(); g != nullptr) {
        if (!p->dragging && std::abs(moved.y) >= kDragThreshold) {
            // From here on it is a scroll for good. Letting go of the button keeps the release
            // from clicking it, even if the finger comes back.
            p->dragging = true;
            if (Button* b = p->button.get()) b->pressed = false;
            p->button = nullptr;
        }
        // The content follows the finger: from scroll 100, moving up 30 units gives 100 - (-30) =
        // 130.
        if (p->dragging) g->scroll = p->startScroll - moved.y;
        // Inside a grid the button keeps its pressed look until the drag starts; whether it clicks
        // is settled on release.
        return;
    }
    // The pressed look follows the finger on and off its button.
    if (Button* b = p->button.get()) {
        const int h = tree_.HandlerAt(screen);
        b->pressed = h >= 0 && tree_.Nodes()[static_cast<size_t>(h)].button == b;
    }
}

// A click needs the release to land on the button that took the press. The slot is copied out and
// cleared before any callback runs, so a handler that calls back into the layer finds this pointer
// already up.
bool WidgetLayer::PointerUp(int id, Vec2 screen) {
    Refresh();
    Pointer* p = Find(id, false);
    if (p == nullptr || !p->down) return false;
    Button* b = p->button.get();
    const bool dragged = p->dragging;
    *p = Pointer{};
    if (dragged) return false;
    const int h = tree_.HandlerAt(screen);
    const WidgetNode* over = h >= 0 ? &tree_.Nodes()[static_cast<size_t>(h)] : nullptr;
    const bool clicks = b != nullptr && over != nullptr && over->button == b;
    if (b != nullptr) b->pressed = false;
    if (onTap) {
        // A field takes a tap by starting to edit, which its press already did.
        const bool edits =
            over != nullptr && over->input != nullptr && over->input == editing_.get();
        // With no handler under the finger, the plain hit names the widget there for the trace.
        const int hit = h >= 0 ? h : tree_.HitTest(screen);
        const SceneObject* target =
            b != nullptr ? &b->Object()
                         : (hit >= 0 ? tree_.Nodes()[static_cast<size_t>(hit)].object : nullptr);
        onTap(target, clicks || edits);
    }
    if (!clicks) return false;
    // Comes after onTap, since the click may change the screen and with it the target and nodes
    // reported above.
    b->Click();
    return true;
}

// Needs no position and so no layout. Neither a click nor onTap follows, but a scroll already made
// stays.
void WidgetLayer::PointerCancel(int id) {
    Pointer* p = Find(id, false);
    if (p == nullptr) return;
    if (Button* b = p->button.get()) b->pressed = false;
    *p = Pointer{};
}

void WidgetLayer::Wheel(Vec2 screen, float amount) {
    Refresh();
    // Uses the plain hit, not the handler, so the wheel also works over parts of a grid that take
    // no taps. The innermost grid takes the whole amount.
    for (int i = tree_.HitTest(screen); i >= 0; i = tree_.Nodes()[static_cast<size_t>(i)].parent) {
        if (ScrollGrid* g = tree_.Nodes()[static_cast<size_t>(i)].grid) {
            g->scroll += amount;
            Refresh();  // keeps the scroll in range
            return;
        }
    }
}

void WidgetLayer::StartEdit(TextInput* input) {
    // Tapping the field already being edited must not end the edit and fire its handler.
    if (editing_.get() == input) return;
    EndEdit();
    editing_ = input;
    input->editing = true;
    SetFocus(input);
}

// There is no way to abandon an edit: each path here hands the current text to onEndEdit.
// `editing_` is cleared first, so a handler that calls back into the layer sees no edit in
// progress.
void WidgetLayer::EndEdit() {
    TextInput* t = editing_.get();
    editing_ = nullptr;
    if (t == nullptr) return;
    t->editing = false;
    if (t->onEndEdit) t->onEndEdit(t->text);
}

void WidgetLayer::Text(std::string_view utf8) {
    if (TextInput* t = editing_.get()) t->Type(utf8);
}

void WidgetLayer::SetFocus(Component* c) {
    if (auto* old = dynamic_cast<Button*>(focus_.get())) old->focused = false;
    focus_ = c;
    if (auto* b = dynamic_cast<Button*>(c)) b->focused = true;
    // Used once and only set by MoveFocus, so focus given by a tap does not scroll the grid.
    const int reveal = pendingReveal_;
    pendingReveal_ = -1;
    if (c != nullptr && reveal >= 0) Reveal(reveal);
}

// Fills `out` with node indices, good until the next Refresh.
void WidgetLayer::Focusables(std::vector<int>& out) const {
    out.clear();
    const auto& nodes = tree_.Nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const WidgetNode& n = nodes[i];
        if (n.button == nullptr && n.input == nullptr) continue;
        // Only what a tap at its centre would reach: a popup on top hides the screen below.
        // Items a grid has scrolled out of sight count while the grid itself is reachable;
        // focusing one scrolls it in.
        const Vec2 c = n.bounds.Center();
        if (tree_.HandlerAt(c) == static_cast<int>(i)) {
            out.push_back(static_cast<int>(i));
            continue;
        }
        const int grid = GridOf(static_cast<int>(i));
        // If its centre is inside the clip and yet not reachable, something covers the item, so it
        // is left out. Only items scrolled out go on to the test of the grid itself.
        if (grid < 0 || n.clip.Contains(c)) continue;
        const WidgetNode& g = nodes[static_cast<size_t>(grid)];
        // Tests the middle of the grid's visible part; a hit on the grid or on anything inside it
        // means no popup covers it there.
        const int atGrid = tree_.HitTest(Intersect(g.clip, g.bounds).Center());
        if (Within(atGrid, grid)) out.push_back(static_cast<int>(i));
    }
    // Reading order: rows from the top, left to right within a row. Two widgets share a row
    // when their centres are closer in height than half the smaller of them.
    std::sort(out.begin(), out.end(), [&](int a, int b) {
        return nodes[static_cast<size_t>(a)].bounds.Center().y <
               nodes[static_cast<size_t>(b)].bounds.Center().y;
    });
    size_t rowStart = 0;
    // Runs one past the end so that the last row is sorted too. Each widget is compared with the
    // first of its row: with heights of 80 the tolerance is 40, so centres at 100 and 130 share a
    // row, while 160 starts a new one although it is only 30 below its neighbour.
    for (size_t i = 1; i <= out.size(); ++i) {
        bool newRow = i == out.size();
        if (!newRow) {
            const Box& first = nodes[static_cast<size_t>(out[rowStart])].bounds;
            const Box& cur = nodes[static_cast<size_t>(out[i])].bounds;
            const float tolerance = 0.5f * std::min(first.Size().y, cur.Size().y);
            newRow = cur.Center().y - first.Center().y > tolerance;
        }
        if (newRow) {
            std::stable_sort(out.begin() + static_cast<long>(rowStart),
                             out.begin() + static_cast<long>(i), [&](int a, int b) {
                                 return nodes[static_cast<size_t>(a)].bounds.Center().x <
                                        nodes[static_cast<size_t>(b)].bounds.Center().x;
                             });
            rowStart = i;
        }
    }
}

// The search starts at the parent, so a grid does not count as its own.
int WidgetLayer::GridOf(int node) const {
    const auto& nodes = tree_.Nodes();
    for (int i = nodes[static_cast<size_t>(node)].parent; i >= 0;
         i = nodes[static_cast<size_t>(i)].parent) {
        if (nodes[static_cast<size_t>(i)].grid != nullptr) return i;
    }
    return -1;
}

// A node is within itself, and a missed hit of -1 is within nothing.
bool WidgetLayer::Within(int node, int ancestor) const {
    for (int i = node; i >= 0; i = tree_.Nodes()[static_cast<size_t>(i)].parent) {
        if (i == ancestor) return true;
    }
    return false;
}

void WidgetLayer::Reveal(int node) {
    const int grid = GridOf(node);
    if (grid < 0) return;
    const WidgetNode& g = tree_.Nodes()[static_cast<size_t>(grid)];
    // The item's cell, in the grid's own units.
    int cell = node;
    // Climbs to the grid's direct child, so that the whole cell comes into view and not just a
    // button inside it. GridOf found the grid among the ancestors, so the climb ends.
    while (tree_.Nodes()[static_cast<size_t>(cell)].parent != grid)
        cell = tree_.Nodes()[static_cast<size_t>(cell)].parent;
    const Box& c = tree_.Nodes()[static_cast<size_t>(cell)].local;
    const float pad = g.grid->padding.y;
    if (c.min.y < g.local.min.y) {
        g.grid->scroll -= g.local.min.y - c.min.y + pad;
    } else if (c.max.y > g.local.max.y) {
        // For a grid that ends at 400, a cell from 380 to 460 and a padding of 10, the scroll
        // grows by 460 - 400 + 10 = 70.
        g.grid->scroll += c.max.y - g.local.max.y + pad;
    } else {
        return;
    }
    Refresh();
}

// Works on the current layout, so Key refreshes before calling it.
void WidgetLayer::MoveFocus(NavKey key) {
    Focusables(scratch_);
    if (scratch_.empty()) {
        SetFocus(nullptr);
        return;
    }
    const auto& nodes = tree_.Nodes();
    // Stays -1 when nothing has the focus or when the focused widget can no longer be reached.
    int at = -1;
    for (size_t i = 0; i < scratch_.size(); ++i) {
        const WidgetNode& n = nodes[static_cast<size_t>(scratch_[i])];
        Component* c = n.button != nullptr ? static_cast<Component*>(n.button) : n.input;
        if (c == focus_.get()) at = static_cast<int>(i);
    }
    // Focuses the idx-th focusable and brings it into view inside its grid.
    auto component = [&](int idx) -> Component* {
        const int node = scratch_[static_cast<size_t>(idx)];
        const WidgetNode& n = nodes[static_cast<size_t>(node)];
        Component* c = n.button != nullptr ? static_cast<Component*>(n.button) : n.input;
        pendingReveal_ = node;
        return c;
    };
    const int count = static_cast<int>(scratch_.size());
    if (at < 0) {
        // Without a starting point, Down and Right enter at the first widget, Up and Left at the
        // last.
        SetFocus(component(key == NavKey::Up || key == NavKey::Left ? count - 1 : 0));
        return;
    }
    if (key == NavKey::Left || key == NavKey::Right) {
        const int step = key == NavKey::Right ? 1 : -1;
        // Left and Right follow reading order across rows and wrap: with 5 widgets, Left from 0
        // gives (0 - 1 + 5) % 5 = 4.
        SetFocus(component((at + step + count) % count));
        return;
    }
    // Up and down go to the nearest row above or below, and there to the closest column, so
    // a grid of items is walked as it looks.
    const Box& from = nodes[static_cast<size_t>(scratch_[static_cast<size_t>(at)])].bounds;
    const float dir = key == NavKey::Down ? 1.0f : -1.0f;
    int best = -1;
    float bestDy = 0, bestDx = 0;
    for (int i = 0; i < count; ++i) {
        const Box& b = nodes[static_cast<size_t>(scratch_[static_cast<size_t>(i)])].bounds;
        const float dy = (b.Center().y - from.Center().y) * dir;
        // Drops the starting widget, its own row and whatever lies the other way, where dy is
        // negative.
        if (dy <= 0.5f * std::min(from.Size().y, b.Size().y)) continue;
        const float dx = std::abs(b.Center().x - from.Center().x);
        // A clearly nearer row wins whatever its column; within about the same row the smaller
        // sideways distance wins. Going up, far rows come first in the list: with heights of 80, a
        // dy of 400 gives way to 200, since 200 < 400 - 40.
        if (best < 0 || dy < bestDy - 0.5f * b.Size().y ||
            (std::abs(dy - bestDy) <= 0.5f * b.Size().y && dx < bestDx)) {
            best = i;
            bestDy = dy;
            bestDx = dx;
        }
    }
    // Up and Down do not wrap; with no row that way the focus stays put.
    if (best >= 0) SetFocus(component(best));
}

bool WidgetLayer::Key(NavKey key) {
    Refresh();
    if (TextInput* t = editing_.get()) {
        switch (key) {
            case NavKey::Backspace:
                t->Backspace();
                return true;
            case NavKey::Press:
            case NavKey::Back:
                // Both keys are used up here, so Back leaves the field without also clicking a
                // back button.
                EndEdit();
                return true;
            default:
                // An arrow ends the edit and then moves on from the field, which still has the
                // focus.
                EndEdit();
                Refresh();  // the field's handler may have changed the screen
                break;
        }
    }
    switch (key) {
        case NavKey::Up:
        case NavKey::Down:
        case NavKey::Left:
        case NavKey::Right:
            MoveFocus(key);
            // Counts as used whenever something has the focus, even if it did not move.
            return focus_.get() != nullptr;
        case NavKey::Press: {
            Component* c = focus_.get();
            if (c == nullptr) return false;
            const int node = tree_.Find(&c->Object());
            // The focus may have stayed on a widget that has since gone or been covered by a
            // popup; Press must not reach what a tap could not.
            if (node < 0 ||
                tree_.HandlerAt(tree_.Nodes()[static_cast<size_t>(node)].bounds.Center()) != node)
                return false;
            if (auto* b = dynamic_cast<Button*>(c)) {
                b->Click();
                return true;
            }
            if (auto* t = dynamic_cast<TextInput*>(c)) {
                StartEdit(t);
                return true;
            }
            return false;
        }
        case NavKey::Back: {
            // The topmost back button that a tap could reach right now.
            const auto& nodes = tree_.Nodes();
            // Later nodes are painted over earlier ones, so the search runs from the end.
            for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
                const WidgetNode& n = nodes[static_cast<size_t>(i)];
                if (n.button == nullptr || !n.button->back || !n.button->interactable) continue;
                if (tree_.HandlerAt(n.bounds.Center()) != i) continue;
                n.button->Click();
                return true;
            }
            return false;
        }
        case NavKey::Backspace:
            return false;
    }
    return false;
}

// Reads the last layout without a Refresh, so the box is as old as that layout.
bool WidgetLayer::BoxOf(const SceneObject& object, ScreenBox& out) const {
    const int i = tree_.Find(&object);
    if (i < 0) return false;
    const Box& b = tree_.Nodes()[static_cast<size_t>(i)].bounds;
    out = {b.min, b.max};
    return true;
}

namespace {
// Script and test taps use a finger of their own, well clear of real ones.
constexpr int kTapPointer = 1000;
}  // namespace

bool WidgetLayer::TapAt(Vec2 screen) {
    const bool took = PointerDown(kTapPointer, screen);
    const bool clicked = PointerUp(kTapPointer, screen);
    // PointerUp returns false for a field, whose work is done on the press, so a press that was
    // taken and left an edit open counts as a success too.
    return clicked || (took && editing_);
}

bool WidgetLayer::Tap(const SceneObject& object) {
    Refresh();
    const int i = tree_.Find(&object);
    if (i < 0) {
        if (onTap) onTap(&object, false);
        return false;
    }
    const WidgetNode& n = tree_.Nodes()[static_cast<size_t>(i)];
    const Vec2 at = n.bounds.Center();
    // Refused when something else takes the tap at the centre, or nothing does. Both refusals
    // report to onTap here; an accepted tap is reported by PointerUp.
    if (tree_.HandlerAt(at) != i) {
        if (onTap) onTap(&object, false);
        return false;
    }
    return TapAt(at);
}

}  // namespace vorla
