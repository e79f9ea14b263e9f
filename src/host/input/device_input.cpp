/*
 * Merges a drag, the gamepad stick and the keyboard into one movement stick, taking the first that
 * applies in that order; a hold keeps the stick at zero unless a drag is on.
 */
#include "host/input/device_input.h"

namespace vorla {

namespace {
Vec2 ClampLength(Vec2 v) {
    float m = v.Magnitude();
    return m > 1 ? v / m : v;
}
}  // namespace

Vec2 DeviceInput::Resolve(InputState& input) {
    Vec2 stick;
    if (dragging_) {
        // Screen y grows downward; the stick's y is up (forward).
        Vec2 d = current_ - origin_;
        stick = ClampLength(Vec2(d.x, -d.y) / dragRadius);
        driver_ = Driver::Drag;
    } else if (held_) {
        driver_ = Driver::None;
    } else if (gamepad_.Magnitude() >= deadZone) {
        stick = ClampLength(gamepad_);
        driver_ = Driver::Gamepad;
    } else {
        stick = ClampLength(keyboard_);
        driver_ = stick.SqrMagnitude() > 0 ? Driver::Keyboard : Driver::None;
    }
    stick_ = stick;
    bool active = dragging_ || stick.SqrMagnitude() > 0;
    // One more write after the input stops puts the stick back to zero; from then on an idle
    // device leaves `input` alone.
    if (active || wasActive_) input.SetStick("Movement", stick.x, stick.y);
    wasActive_ = active;
    return stick;
}

}  // namespace vorla
