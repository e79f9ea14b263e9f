#pragma once
// Puts the widget layer into a running engine: the game finds it as its Widgets service, the
// input queue hands it pointers, keys and typed text before the match sees them, and each
// frame it lays the loaded scenes' widgets out and hands them to the drawer in the render
// step. It also writes what the player sees and taps to the trace, places the on-screen
// joystick under the steering finger, and resolves a script's tap targets.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/input.h"
#include "core/registry.h"
#include "host/input/device_input.h"
#include "host/scene/runtime.h"
#include "host/widgets/widget_drawer.h"
#include "host/widgets/widget_layer.h"

namespace vorla {

class Image;
class WidgetRect;

// "Canvas/PanelStart/TapToStart": the names from a scene's root down to the object.
std::string ScenePathOf(const SceneObject& object);
// The object at a scene path among the loaded scenes' roots, or null.
SceneObject* FindByPath(const std::vector<SceneObject*>& roots, std::string_view path);

struct WidgetsOptions {
    // The window the screens are laid out for until the input queue tells of another.
    Vec2 window{540, 960};
    // Lay out every frame even when nothing draws (a headless run lays out only when an
    // input or a tap needs it, which keeps long simulations cheap).
    bool layoutEveryFrame = false;
    // "Component.Field" naming the on-screen joystick's object; empty: no joystick look.
    std::string joystick;
};

class RuntimeWidgets {
public:
    // Lives as long as the runtime runs frames; the drawer, the registry and the devices at
    // least as long. Without a registry targets are scene paths only; without the devices
    // the joystick stays where the scene put it.
    RuntimeWidgets(Runtime& runtime, WidgetDrawer& drawer,
                   const ComponentRegistry* registry = nullptr,
                   const DeviceInput* devices = nullptr, WidgetsOptions options = {});
    WidgetLayer& Layer() { return layer_; }

    // The input queue's hand-over: true when the screens took the event.
    bool Take(const InputEvent& event);
    // Reference units a list scrolls for one notch of the wheel: half a row of the shop's
    // cards, so a row never jumps out of sight at one turn.
    static constexpr float kWheelNotchUnits = 116;

    // What of a window of a given size the screens must keep clear of (an ad's banner
    // strip). Asked whenever the window changes size; SafeAreaChanged() when it changes
    // for another reason.
    void SetSafeArea(std::function<SafeInsets(Vec2 window)> safeArea);
    void SafeAreaChanged();
    // Whether something of the screens covers the middle of the window (a popup and its
    // backdrop, the home panel): the keys then act on the screens, not on the match.
    bool HoldsKeys();

    // A target as scripts name it, a scene path or "Component.Field"; null with the reason
    // in `problem` when there is no such object.
    SceneObject* Resolve(std::string_view target, std::string* problem) const;
    // Taps the target's centre through the real hit test; false with a line for the log
    // when it is not there or not on screen. A covered button is tapped (and reported in
    // the trace as not handled) with no log line.
    bool ScriptTap(std::string_view target, std::string* problem);

private:
    void Frame();
    void SetWindow(Vec2 window);
    void TrackScreens();
    void PlaceJoystick();

    Runtime& runtime_;
    WidgetDrawer& drawer_;
    const ComponentRegistry* registry_;
    const DeviceInput* devices_;
    WidgetsOptions options_;
    WidgetLayer layer_;
    std::function<SafeInsets(Vec2 window)> safeArea_;
    mutable std::vector<SceneObject*> roots_;

    // What each top-level screen under a canvas showed at the last frame.
    struct ScreenState {
        Ref<SceneObject> object;
        std::string name;
        bool shown = false;
        bool seen = false;
    };
    std::vector<ScreenState> screens_;
    // The epochs the screens were last looked over at.
    bool tracked_ = false;
    uint64_t trackedStructure_ = 0;
    uint64_t trackedObjects_ = 0;

    // The joystick's own rect as the scene set it, to go back to at rest.
    struct JoystickLook {
        Ref<SceneObject> object;
        Ref<WidgetRect> rect;
        Ref<WidgetRect> knob;
        Vec2 anchorMin, anchorMax, pivot, offset;
        std::vector<std::pair<Ref<Image>, float>> alphas;  // each image's own alpha
        bool hidden = false;
    } joystick_;
    DeviceInput::Driver lastDriver_ = DeviceInput::Driver::None;
};

}  // namespace vorla
