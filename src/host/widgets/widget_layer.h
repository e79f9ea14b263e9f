#pragma once
// The screens' engine service: lays out the scenes' widgets for the window and turns
// pointers, keys and typed text into button clicks, drags of grids and text edits. The input
// queue feeds it through the plain calls below; scripts and tests use the same calls, or the
// taps of the Widgets interface, so a test presses exactly what a player would.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/ref.h"
#include "core/widget_service.h"
#include "host/widgets/widget_tree.h"

namespace vorla {

enum class NavKey { Up, Down, Left, Right, Press, Back, Backspace };
// The names scripts and recordings use: "Up", "Down", "Left", "Right", "Press", "Back",
// "Backspace".
const char* NavKeyName(NavKey key);
std::optional<NavKey> NavKeyFromName(std::string_view name);

class Scene;

// The roots of every loaded scene in the runtime's order (the survivors of loads first), for
// a layer over the running game; scenes on their way out are left off.
void CollectSceneRoots(const std::vector<std::unique_ptr<Scene>>& scenes,
                       std::vector<SceneObject*>& out);

class WidgetLayer final : public Widgets {
public:
    // Fills the list with the root objects to lay out, in drawing order.
    using RootSource = std::function<void(std::vector<SceneObject*>&)>;
    explicit WidgetLayer(RootSource roots) : roots_(std::move(roots)) {}

    void SetWindow(Vec2 pixels, SafeInsets safe = {});
    // Lays the widgets out again; every input call does this first, so it acts on what is
    // on screen now.
    const WidgetTree& Refresh();
    const WidgetTree& Tree() const { return tree_; }

    // Pointer ids tell fingers apart; the mouse is any id that moves without being down.
    // Down returns whether a widget took the press.
    bool PointerDown(int id, Vec2 screen);
    void PointerMove(int id, Vec2 screen);
    // True when the release clicked something.
    bool PointerUp(int id, Vec2 screen);
    // A pointer that left the window or was taken by the system: no click.
    void PointerCancel(int id);
    // Mouse wheel over a grid, in reference units (positive scrolls the content up).
    void Wheel(Vec2 screen, float amount);

    // True when the key was used (the game may still read it for itself).
    bool Key(NavKey key);
    void Text(std::string_view utf8);

    // The button or field with the keyboard focus, if any.
    Component* Focused() const { return focus_.get(); }
    // What is being edited, if anything.
    TextInput* Editing() const { return editing_.get(); }

    // Widgets.
    Vec2 ScreenSize() const override { return tree_.WindowSize(); }
    bool BoxOf(const SceneObject& object, ScreenBox& out) const override;
    bool TapAt(Vec2 screen) override;
    bool Tap(const SceneObject& object) override;

    // Told of every finished tap, for the trace: the widget that took it (or the one under
    // the finger, or null over nothing) and whether a button or field acted on it. A tap
    // by object that was refused names that object. Drags of a grid are no taps.
    std::function<void(const SceneObject* target, bool handled)> onTap;

    // How far a finger travels before a press turns into a drag, in reference units.
    static constexpr float kDragThreshold = 12;

private:
    struct Pointer {
        int id = -1;
        bool down = false;
        Ref<Button> button;
        Ref<ScrollGrid> grid;
        Vec2 start;
        float startScroll = 0;
        bool dragging = false;
    };
    Pointer* Find(int id, bool create);
    void SetHover(Button* b);
    void StartEdit(TextInput* input);
    void EndEdit();
    void SetFocus(Component* c);
    void MoveFocus(NavKey key);
    int GridOf(int node) const;
    bool Within(int node, int ancestor) const;
    // Scrolls the node's grid, if it is in one, so that the node's cell is in view.
    void Reveal(int node);
    // Buttons and fields a tap could reach right now, in reading order.
    void Focusables(std::vector<int>& out) const;

    RootSource roots_;
    std::vector<SceneObject*> rootList_;
    WidgetTree tree_;
    std::array<Pointer, 10> pointers_{};
    Ref<Button> hover_;
    Ref<Component> focus_;
    Ref<TextInput> editing_;
    mutable std::vector<int> scratch_;
    int pendingReveal_ = -1;
};

}  // namespace vorla
