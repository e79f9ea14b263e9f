#include "host/input/input_queue.h"

namespace vorla {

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
                state_.PressKey(e.key);
                break;
            case Kind::Button:
                ApplyButton(e);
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
                ReleaseHeld(InputEvent::Device::Gamepad);
                break;
            case Kind::Pause:
                // Keys let go while the game was away never come up in it.
                if (e.paused) {
                    ReleaseHeld(InputEvent::Device::Keyboard);
                    ReleaseHeld(InputEvent::Device::Gamepad);
                }
                if (lifecycle) lifecycle(e);
                break;
            case Kind::Quit:
                if (lifecycle) lifecycle(e);
                break;
        }
    }
    applying_.clear();
    devices_.Resolve(state_);
}

void InputQueue::ApplyButton(const InputEvent& e) {
    using Device = InputEvent::Device;
    if (e.device != Device::Keyboard && e.device != Device::Gamepad) return;
    HostControls& c = controls != nullptr ? *controls : defaults_;
    if (c.TakeForRebind(e)) return;
    auto& held = e.device == Device::Keyboard ? heldKeys_ : heldButtons_;
    if (e.down) {
        if (!held.insert(e.name).second) return;  // a repeat
        if (auto action = c.Current().Find(e.device, e.name)) {
            if (*action == Action::Space) state_.PressKey(Key::Space);
            if (*action == Action::Escape) state_.PressKey(Key::Escape);
        }
    } else if (held.erase(e.name) == 0) {
        return;
    }
    if (e.device == Device::Keyboard) {
        devices_.SetKeyboard(HeldAxes(Device::Keyboard));
    } else {
        devices_.SetPadButtons(HeldAxes(Device::Gamepad));
    }
}

Vec2 InputQueue::HeldAxes(InputEvent::Device device) const {
    const HostControls& c = controls != nullptr ? *controls : defaults_;
    const auto& held = device == InputEvent::Device::Keyboard ? heldKeys_ : heldButtons_;
    bool up = false, down = false, left = false, right = false;
    for (const std::string& code : held) {
        auto action = c.Current().Find(device, code);
        if (!action) continue;
        up |= *action == Action::Up;
        down |= *action == Action::Down;
        left |= *action == Action::Left;
        right |= *action == Action::Right;
    }
    return Vec2(static_cast<float>(right) - static_cast<float>(left),
                static_cast<float>(up) - static_cast<float>(down));
}

void InputQueue::ReleaseHeld(InputEvent::Device device) {
    if (device == InputEvent::Device::Keyboard) {
        if (heldKeys_.empty()) return;
        heldKeys_.clear();
        devices_.SetKeyboard(Vec2());
    } else {
        heldButtons_.clear();
        devices_.SetPadButtons(Vec2());
    }
}

}  // namespace vorla
