#pragma once
// Turns device input into the "Movement" joystick: a drag on the screen (mouse or touch)
// works like the on-screen stick, measured from where the drag began; otherwise a gamepad's
// left stick, otherwise WASD or the arrow keys. The input queue feeds it in pixels; no SDL
// here, so the rules can be tested on their own.
#include "core/math.h"
#include "host/input/input_state.h"

namespace vorla {

class DeviceInput {
public:
    // How far (pixels) a drag must go for a full deflection.
    float dragRadius = 90;
    // Gamepad deflections below this count as rest.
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
    int DragPointer() const { return pointer_; }
    Vec2 DragOrigin() const { return origin_; }

    // Which device steered at the last Resolve, and to where: what the on-screen joystick
    // shows (under the finger while a drag steers, not at all while keys or a pad do).
    enum class Driver { None, Drag, Gamepad, Keyboard };
    Driver LastDriver() const { return driver_; }
    Vec2 LastStick() const { return stick_; }

    // -1..1 per axis; y up.
    void SetGamepad(Vec2 stick) { gamepad_ = stick; }
    void SetKeyboard(Vec2 axes) { keyboard_ = axes; }
    // Whether the keys or the pad's stick are off rest.
    bool DeviceSticksActive() const {
        return gamepad_.Magnitude() >= deadZone || keyboard_.SqrMagnitude() > 0;
    }
    // While a popup is up the arrows and the pad walk its buttons: they do not steer.
    void HoldDeviceSticks(bool held) { held_ = held; }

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
    bool wasActive_ = false;
    bool held_ = false;
    Driver driver_ = Driver::None;
    Vec2 stick_;
};

}  // namespace vorla
