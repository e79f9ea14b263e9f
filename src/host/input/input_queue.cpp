#include "host/input/input_queue.h"

#include <algorithm>

namespace vorla {

bool InputQueue::Owned(int id) const {
    return std::find(owned_.begin(), owned_.end(), id) != owned_.end();
}

void InputQueue::SetOwned(int id, bool owned) {
    auto it = std::find(owned_.begin(), owned_.end(), id);
    if (owned && it == owned_.end()) owned_.push_back(id);
    if (!owned && it != owned_.end()) owned_.erase(it);
}

void InputQueue::Apply() {
    // An event applied may push more (through a pause handler, say); those wait for the next
    // time the queue applies.
    applying_.swap(pending_);
    using Kind = InputEvent::Kind;
    for (const InputEvent& e : applying_) {
        if (observer) observer(e);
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
                if (!ScreensTake(e)) state_.PressKey(e.key);
                break;
            case Kind::PointerDown:
                // A press that lands on a button is the button's; anywhere else it steers.
                if (ScreensTake(e)) {
                    SetOwned(e.id, true);
                } else {
                    devices_.PointerDown(e.id, Vec2(e.x, e.y));
                }
                break;
            case Kind::PointerMove:
                if (Owned(e.id)) {
                    ScreensTake(e);
                } else if (devices_.Dragging() && devices_.DragPointer() == e.id) {
                    devices_.PointerMove(e.id, Vec2(e.x, e.y));
                } else {
                    // A mouse moving over the screens lights what it is over.
                    ScreensTake(e);
                    devices_.PointerMove(e.id, Vec2(e.x, e.y));
                }
                break;
            case Kind::PointerUp:
                if (Owned(e.id)) {
                    SetOwned(e.id, false);
                    ScreensTake(e);
                } else {
                    devices_.PointerUp(e.id);
                }
                break;
            case Kind::Text:
                state_.AddText(e.name);
                ScreensTake(e);
                break;
            case Kind::Nav:
            case Kind::Resize:
                ScreensTake(e);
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
    devices_.HoldDeviceSticks(screensHoldKeys && devices_.DeviceSticksActive() &&
                              screensHoldKeys());
    devices_.Resolve(state_);
}

}  // namespace vorla
