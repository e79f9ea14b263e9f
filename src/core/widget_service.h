#pragma once
// The screens' side of the engine: where a widget is on screen and taps that act exactly as a
// player's would, for the game's scripts and tests. Always present; without a window the
// layout still runs against the window size the run was given.
#include "core/math.h"

namespace vorla {

class SceneObject;

struct ScreenBox {
    Vec2 min, max;  // pixels, y down
    Vec2 Center() const { return (min + max) * 0.5f; }
};

class Widgets {
public:
    virtual ~Widgets() = default;
    virtual Vec2 ScreenSize() const = 0;
    // The axis-aligned box the widget covers; false when it is not laid out (inactive,
    // or no widget rect).
    virtual bool BoxOf(const SceneObject& object, ScreenBox& out) const = 0;
    // A press and release at a point; true when a button or field took it.
    virtual bool TapAt(Vec2 screen) = 0;
    // A tap at the centre of the object; true only when that object's own button took it,
    // so a button covered by a popup reports false.
    virtual bool Tap(const SceneObject& object) = 0;
    // The back key: presses the topmost back button a tap could reach (a popup's close);
    // true when there was one.
    virtual bool PressBack() { return false; }
};

}  // namespace vorla
