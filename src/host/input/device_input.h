#pragma once
// Turns device input into the "Movement" joystick: a drag on the screen (mouse or touch)
// works like the on-screen stick, measured from where the drag began; otherwise a gamepad's
// left stick out of its dead zone, otherwise its d-pad, otherwise the keyboard's direction keys. The input queue feeds it in pixels; no SDL
// here, so the rules can be tested on their own.
#include "core/math.h"
#include "host/input/input_state.h"

namespace vorla {

class DeviceInput {
public:
    // How far (pixels) a drag must go for a full deflection.
    float dragRadius = 90;
    // Gamepad deflections below this length count as rest; beyond it the stick is rescaled,
    // so a push that just leaves the dead zone starts from a slow walk, not a jump to 0.2.
    float deadZone = 0.2f;

    // The first pointer down steers until it comes up; a second finger meanwhile does not.
    void PointerDown(int id, Vec2 at) {
        if (dragging_) return;
        dragging_ = true;
        pointer_ = id;
        origin_ = at;
        current_ = at;
    }
    void PointerMove(int id, Vec2 at) {
        if (dragging_ && id == pointer_) current_ = at;
    }
    void PointerUp(int id) {
        if (id == pointer_) dragging_ = false;
    }
    bool Dragging() const { return dragging_; }
    Vec2 DragOrigin() const { return origin_; }

    // -1..1 per axis; y up.
    void SetGamepad(Vec2 stick) { gamepad_ = stick; }
    void SetKeyboard(Vec2 axes) { keyboard_ = axes; }
    void SetPadButtons(Vec2 axes) { padButtons_ = axes; }
    // The gamepad's stick with the dead zone applied.
    Vec2 PadStick() const;

    // The stick this frame, written to the input state while a device is in use and once
    // more when it comes to rest, so a script's stick stays put when no device moves.
    Vec2 Resolve(InputState& input);

private:
    bool dragging_ = false;
    int pointer_ = 0;
    Vec2 origin_;
    Vec2 current_;
    Vec2 gamepad_;
    Vec2 keyboard_;
    Vec2 padButtons_;
    bool wasActive_ = false;
};

}  // namespace vorla
