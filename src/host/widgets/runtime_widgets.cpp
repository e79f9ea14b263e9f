/*
 * Passes input events to a widget layer and, in the runtime's render phase, lays out the loaded
 * scenes' widgets and gives the tree to the drawer. A frame first traces screens that appeared or
 * vanished, then moves the joystick, and only then refreshes the layout, so the drawn picture
 * already has the new stick position. Take tells its caller whether an event was consumed. Resolve
 * finds the object behind a script's target or the joystick option; it shares the scratch list
 * roots_ with TrackScreens, so neither may be called while the other is walking that list.
 */
#include "host/widgets/runtime_widgets.h"

#include <algorithm>
#include <typeinfo>

#include "core/scene.h"
#include "core/scene_object.h"
#include "core/widget_image.h"
#include "core/widget_rect.h"

namespace vorla {

std::string ScenePathOf(const SceneObject& object) {
    std::string path = object.name;
    for (const SceneObject* p = object.Parent(); p != nullptr; p = p->Parent())
        path = p->name + "/" + path;
    return path;
}

// Walks one level per name without backtracking: the first live sibling with a matching name wins,
// even if only a later namesake has the rest of the path. An empty path gives null, and a trailing
// slash is ignored, so "Canvas/" finds "Canvas".
SceneObject* FindByPath(const std::vector<SceneObject*>& roots, std::string_view path) {
    const std::vector<SceneObject*>* level = &roots;
    SceneObject* found = nullptr;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        found = nullptr;
        for (SceneObject* o : *level) {
            if (o != nullptr && !o->IsDestroyed() && o->name == name) {
                found = o;
                break;
            }
        }
        if (found == nullptr) return nullptr;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
        level = &found->Children();
    }
    return found;
}

RuntimeWidgets::RuntimeWidgets(Runtime& runtime, WidgetDrawer& drawer,
                               const ComponentRegistry* registry, const DeviceInput* devices,
                               WidgetsOptions options)
    : runtime_(runtime),
      drawer_(drawer),
      registry_(registry),
      devices_(devices),
      options_(std::move(options)),
      layer_([&runtime](std::vector<SceneObject*>& out) {
          CollectSceneRoots(runtime.Scenes(), out);
      }) {
    SetWindow(options_.window);
    layer_.onTap = [this](const SceneObject* target, bool handled) {
        Trace& trace = runtime_.GetTrace();
        // Asked first so that the path string is not built when nobody traces taps.
        if (!trace.Wants("tap")) return;
        if (target != nullptr) {
            trace.Emit("tap", {{"target", ScenePathOf(*target)}, {"handled", handled}});
        } else {
            trace.Emit("tap", {{"handled", handled}});
        }
    };
    runtime.AddService<Widgets>(&layer_);
    // The hook keeps `this` and the service above the address of layer_, so the object must stay
    // where it is while frames run.
    runtime.hooks.Add(FramePhase::Render, [this] { Frame(); });
}

void RuntimeWidgets::Frame() {
    TrackScreens();
    // Screens are tracked before this exit, so a run that draws nothing still traces them. The
    // joystick and the layout are skipped there.
    if (!drawer_.Draws() && !options_.layoutEveryFrame) return;
    PlaceJoystick();
    drawer_.Draw(layer_.Refresh());
}

bool RuntimeWidgets::Take(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    const Vec2 at(e.x, e.y);
    switch (e.kind) {
        case Kind::PointerDown: {
            if (layer_.PointerDown(e.id, at)) return true;
            // A backdrop or a panel that stops taps keeps the press off the match too; a
            // press on nothing of the screens is the joystick's.
            if (layer_.Tree().HitTest(at) >= 0) return true;
            // The layer was already told of this press. Cancelling makes it let go of the pointer
            // before the press is left to the caller.
            layer_.PointerCancel(e.id);
            return false;
        }
        case Kind::PointerMove:
            layer_.PointerMove(e.id, at);
            return true;
        case Kind::PointerUp:
            layer_.PointerUp(e.id, at);
            return true;
        case Kind::Key:
            // A space typed into a field is text, not a press.
            if (layer_.Editing() != nullptr && e.key == Key::Space) return true;
            // Each key other than Space arrives as Back, and the layer's answer decides whether
            // the event counts as taken.
            return layer_.Key(e.key == Key::Space ? NavKey::Press : NavKey::Back);
        case Kind::Nav:
            // A name that is no navigation key is dropped, but the event still counts as taken.
            if (auto key = NavKeyFromName(e.name)) layer_.Key(*key);
            return true;
        case Kind::Text:
            layer_.Text(e.name);
            // Judged after the layer has had the text: without a field being edited the event is
            // left to the caller.
            return layer_.Editing() != nullptr;
        case Kind::Resize:
            SetWindow(at);
            return true;
        case Kind::Wheel:
            // The sign flips between wheel and list: one notch of +1 becomes -116 units, and half
            // a notch -58.
            layer_.Wheel(at, -e.notches * kWheelNotchUnits);
            return true;
        default:
            return false;
    }
}

void RuntimeWidgets::SetWindow(Vec2 window) {
    layer_.SetWindow(window, safeArea_ ? safeArea_(window) : SafeInsets{});
}

void RuntimeWidgets::SetSafeArea(std::function<SafeInsets(Vec2 window)> safeArea) {
    safeArea_ = std::move(safeArea);
    SafeAreaChanged();
}

void RuntimeWidgets::SafeAreaChanged() {
    // Sets the same window size again, which makes SetWindow ask the callback for fresh insets.
    SetWindow(layer_.Tree().WindowSize());
}

bool RuntimeWidgets::HoldsKeys() {
    // Refreshing first makes the hit test see the current widgets. It costs a layout even in a run
    // that draws nothing.
    const WidgetTree& tree = layer_.Refresh();
    return tree.HitTest(tree.WindowSize() * 0.5f) >= 0;
}

// Tries "Component.Field" first, but only with a registry, a dot and no slash. An unregistered
// name before the dot falls through to the path search, so objects with dots in their names can
// still be found. Once the type is known there is no such fallback: a wrong field, no loaded owner
// or an empty reference gives null with its own reason.
SceneObject* RuntimeWidgets::Resolve(std::string_view target, std::string* problem) const {
    const size_t dot = target.find('.');
    if (registry_ != nullptr && target.find('/') == std::string_view::npos &&
        dot != std::string_view::npos) {
        const std::string_view type = target.substr(0, dot);
        const std::string_view field = target.substr(dot + 1);
        if (const ComponentRegistry::Entry* entry = registry_->Find(type)) {
            const FieldInfo* info = entry->Field(field);
            if (info == nullptr || !info->object) {
                if (problem)
                    *problem = std::string(type) + " has no reference field \"" +
                               std::string(field) + "\"";
                return nullptr;
            }
            Component* owner = runtime_.FindFirstMatching(
                [&](Component& c) {
                    // Compares the exact type, so a derived component does not stand in for its
                    // base. Components of a scene being unloaded are passed over, while those
                    // without a scene are accepted.
                    return std::type_index(typeid(c)) == entry->type &&
                           (c.Object().GetScene() == nullptr ||
                            !c.Object().GetScene()->Unloading());
                },
                true);
            if (owner == nullptr) {
                if (problem) *problem = "no " + std::string(type) + " is loaded";
                return nullptr;
            }
            SceneObject* object = info->object(*owner);
            if (object == nullptr && problem) *problem = std::string(target) + " names no object";
            return object;
        }
    }
    roots_.clear();
    CollectSceneRoots(runtime_.Scenes(), roots_);
    SceneObject* object = FindByPath(roots_, target);
    if (object == nullptr && problem) *problem = "no object at that path";
    return object;
}

bool RuntimeWidgets::ScriptTap(std::string_view target, std::string* problem) {
    std::string why;
    SceneObject* object = Resolve(target, &why);
    auto fail = [&](const std::string& reason) {
        if (problem)
            *problem = "nothing to tap at \"" + std::string(target) + "\" (" + reason + ")";
        return false;
    };
    if (object == nullptr) return fail(why);
    // The object may have been shown or moved since the last layout, and a run without drawing may
    // have had none, so the box is only asked for after a refresh.
    layer_.Refresh();
    ScreenBox box;
    const Vec2 window = layer_.ScreenSize();
    // Any overlap with the window is enough, and touching an edge is not: in a 540-wide window a
    // box starting at 540 is refused and one starting at 539 passes.
    if (!layer_.BoxOf(*object, box) || box.max.x <= 0 || box.max.y <= 0 || box.min.x >= window.x ||
        box.min.y >= window.y) {
        // Reported as a refused tap too, so the trace shows every tap a script made.
        if (layer_.onTap) layer_.onTap(object, false);
        return fail("not on screen");
    }
    layer_.Tap(*object);
    return true;
}

void RuntimeWidgets::TrackScreens() {
    // A screen shows or hides, comes or goes only with a change of some object's activation,
    // components, parent or life, or with new objects: most frames have none.
    const uint64_t structure = SceneObject::StructureEpoch();
    const uint64_t objects = runtime_.ObjectsEpoch();
    // The flag forces the first pass, when the stored epochs are still zero and could equal the
    // real ones by chance.
    if (tracked_ && structure == trackedStructure_ && objects == trackedObjects_) return;
    tracked_ = true;
    trackedStructure_ = structure;
    trackedObjects_ = objects;
    // Mark and sweep: the walk below sets the flag again for each screen it meets, and the last
    // loop drops those left unmarked.
    for (auto& s : screens_)
        s.seen = false;
    Trace& trace = runtime_.GetTrace();
    auto report = [&trace](const std::string& name, bool shown) {
        if (trace.Wants("screen"))
            trace.Emit("screen", {{"name", std::string_view(name)}, {"shown", shown}});
    };
    roots_.clear();
    CollectSceneRoots(runtime_.Scenes(), roots_);
    for (SceneObject* root : roots_) {
        if (root->name != "Canvas") continue;
        for (SceneObject* child : root->Children()) {
            // Screens are the canvas's laid-out children; the manager's own object is none.
            if (child->IsDestroyed() || child->GetComponent<WidgetRect>() == nullptr) continue;
            auto it = std::find_if(screens_.begin(), screens_.end(),
                                   [child](const ScreenState& s) { return s.object == child; });
            if (it == screens_.end()) {
                // Starts as not shown, so a screen that is already active is reported at once and
                // an inactive one stays silent. The name is copied because it is still needed for
                // the report when the object is gone.
                screens_.push_back({Ref<SceneObject>(child), child->name, false, false});
                it = screens_.end() - 1;
            }
            it->seen = true;
            const bool shown = child->ActiveInHierarchy();
            if (shown != it->shown) {
                it->shown = shown;
                report(it->name, shown);
            }
        }
    }
    // A screen whose scene went away is no longer on screen.
    for (auto it = screens_.begin(); it != screens_.end();) {
        if (it->seen) {
            ++it;
            continue;
        }
        // A screen hidden before it left was already reported, so only one that was still showing
        // gets a line here.
        if (it->shown) report(it->name, false);
        it = screens_.erase(it);
    }
}

void RuntimeWidgets::PlaceJoystick() {
    if (options_.joystick.empty() || devices_ == nullptr) return;
    DeviceInput::Driver driver = devices_->LastDriver();
    // A stick set from outside (a script, the autopilot) steers like a pad: no finger.
    const Input& input = runtime_.GetInput();
    // Only fills in when the devices report no driver, so a real finger, key or pad in the same
    // frame takes precedence.
    if (driver == DeviceInput::Driver::None &&
        (input.Horizontal("Movement") != 0 || input.Vertical("Movement") != 0))
        driver = DeviceInput::Driver::Gamepad;
    // Remembers the last real driver through idle frames, so the ring stays hidden between key
    // presses. The local `driver` still says None then and decides the position below.
    if (driver != DeviceInput::Driver::None) lastDriver_ = driver;
    SceneObject* object = joystick_.object.get();
    // Runs when no joystick is held yet or its reference has become null. The scene's own anchors
    // and alphas must be captured here, before the code below overwrites them. The early returns
    // leave joystick_ unchanged, so the next frame tries again.
    if (object == nullptr) {
        object = Resolve(options_.joystick, nullptr);
        if (object == nullptr) return;
        JoystickLook look;
        look.object = object;
        WidgetRect* rect = object->GetComponent<WidgetRect>();
        if (rect == nullptr) return;
        look.rect = rect;
        look.anchorMin = rect->anchorMin;
        look.anchorMax = rect->anchorMax;
        look.pivot = rect->pivot;
        look.offset = rect->offset;
        // The knob is the ring's last laid-out child: drawn on top of it.
        for (SceneObject* child : object->Children()) {
            if (auto* r = child->GetComponent<WidgetRect>()) look.knob = r;
        }
        // Visits the ring and everything beneath it, keeping each image's own alpha, so that
        // showing the ring again restores half-transparent parts as they were.
        std::vector<SceneObject*> stack{object};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            if (auto* image = o->GetComponent<Image>())
                look.alphas.push_back({image, image->color.a});
            for (SceneObject* child : o->Children())
                stack.push_back(child);
        }
        joystick_ = std::move(look);
    }
    WidgetRect* rect = joystick_.rect.get();
    if (rect == nullptr || !object->ActiveInHierarchy()) return;
    // Keys and pads steer without a finger on the glass: no ring to show until one touches.
    const bool hide =
        lastDriver_ == DeviceInput::Driver::Keyboard || lastDriver_ == DeviceInput::Driver::Gamepad;
    // Alphas are written only when the state flips. A newly captured look starts as not hidden, so
    // it is faded on this same pass if keys or a pad steer.
    if (hide != joystick_.hidden) {
        joystick_.hidden = hide;
        for (auto& [image, alpha] : joystick_.alphas) {
            if (Image* i = image.get()) i->color.a = hide ? 0.0f : alpha;
        }
    }
    Vec2 knob;
    if (driver == DeviceInput::Driver::Drag) {
        const Canvas& canvas = layer_.Tree().GetCanvas();
        const float scale = canvas.scale > 0 ? canvas.scale : 1.0f;
        rect->anchorMin = Vec2(0, 0);
        rect->anchorMax = Vec2(0, 0);
        rect->pivot = Vec2(0.5f, 0.5f);
        // With both anchors at the parent's top-left corner, the offset is the touch point in
        // canvas units: a touch at (300, 900) with origin (0, 60) and scale 1.5 gives (200, 560).
        // This relies on the parent starting at the canvas's corner.
        rect->offset = (devices_->DragOrigin() - canvas.origin) / scale;
        if (WidgetRect* k = joystick_.knob.get()) {
            // Full deflection brings the knob's edge to the ring's: widths of 200 and 80 leave 60
            // units of travel. The stick's y points up and the layout's down, so (0, 1) moves the
            // knob to (0, -60). A knob wider than the ring does not move.
            const float travel = std::max(0.0f, (rect->size.x - k->size.x) * 0.5f);
            const Vec2 stick = devices_->LastStick();
            knob = Vec2(stick.x, -stick.y) * travel;
        }
    } else {
        // Without a drag the ring returns to the place the scene gave it, even while it is hidden.
        rect->anchorMin = joystick_.anchorMin;
        rect->anchorMax = joystick_.anchorMax;
        rect->pivot = joystick_.pivot;
        rect->offset = joystick_.offset;
    }
    // `knob` is still (0, 0) unless a drag set it, so letting go brings the knob back to its
    // anchor point.
    if (WidgetRect* k = joystick_.knob.get()) k->offset = knob;
}

}  // namespace vorla
