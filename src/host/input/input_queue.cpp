#include "host/input/input_queue.h"

namespace vorla {

void InputQueue::Apply() {
    // An event applied may push more (through a pause handler, say); those wait for the next
    // time the queue applies.
    applying_.swap(pending_);
    using Kind = InputEvent::Kind;
    for (const InputEvent& event : applying_) {
        if (observer) observer(event);
        const InputEvent* applied = &event;
        InputEvent rest;
        if (capture && capture(event)) {
            if (event.kind != Kind::Stick) continue;
            rest = event;
            rest.x = 0;
            rest.y = 0;
            applied = &rest;
        }
        const InputEvent& e = *applied;
        switch (e.kind) {
            case Kind::Stick:
                if (e.device == InputEvent::Device::Keyboard) {
                    devices_.SetKeyboard(Vec2(e.x, e.y));
                } else if (e.device == InputEvent::Device::Gamepad) {
                    devices_.SetGamepad(Vec2(e.x, e.y));
                } else {
                    state_.SetStick(e.name, e.x, e.y);
                }
                break;
            case Kind::Key:
                state_.PressKey(e.key);
                break;
            case Kind::PointerDown:
                devices_.PointerDown(e.id, Vec2(e.x, e.y));
                break;
            case Kind::PointerMove:
                devices_.PointerMove(e.id, Vec2(e.x, e.y));
                break;
            case Kind::PointerUp:
                devices_.PointerUp(e.id);
                break;
            case Kind::Text:
                state_.AddText(e.name);
                break;
            case Kind::GamepadAdded:
                break;
            case Kind::GamepadRemoved:
                // A pad pulled out mid-push must not leave the stick held.
                devices_.SetGamepad(Vec2());
                break;
            case Kind::Pause:
            case Kind::Quit:
                if (lifecycle) lifecycle(e);
                break;
        }
    }
    applying_.clear();
    devices_.Resolve(state_);
}

}  // namespace vorla
