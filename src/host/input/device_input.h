#pragma once
// Turns device input into the "Movement" joystick: a drag on the screen (mouse or touch)
// works like the on-screen stick, measured from where the drag began; otherwise a gamepad's
// left stick, otherwise WASD or the arrow keys. The window feeds it in pixels; no SDL here,
// so the rules can be tested on their own.
#include "core/math.h"
#include "host/input/input_state.h"

namespace vorla {

class DeviceInput {
public:
    // How far (pixels) a drag must go for a full deflection.
    float dragRadius = 90;
    // Gamepad deflections below this count as rest.
    float deadZone = 0.2f;

    void PointerDown(Vec2 at) {
        dragging_ = true;
        origin_ = at;
        current_ = at;
    }
    void PointerMove(Vec2 at) {
        if (dragging_) current_ = at;
    }
    void PointerUp() { dragging_ = false; }
    bool Dragging() const { return dragging_; }
    Vec2 DragOrigin() const { return origin_; }

    // -1..1 per axis; y up.
    void SetGamepad(Vec2 stick) { gamepad_ = stick; }
    void SetKeyboard(Vec2 axes) { keyboard_ = axes; }

    // The stick this frame, written to the input state while a device is in use and once
    // more when it comes to rest, so a script's stick stays put when no device moves.
    Vec2 Resolve(InputState& input);

private:
    bool dragging_ = false;
    Vec2 origin_;
    Vec2 current_;
    Vec2 gamepad_;
    Vec2 keyboard_;
    bool wasActive_ = false;
};

}  // namespace vorla
