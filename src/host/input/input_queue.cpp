#include "host/input/input_queue.h"

#include <algorithm>

namespace vorla {

namespace {

// Whether a key or pad button is the one whose walking step `step` the translator sends just
// before it. A step without its key (an arrow held down repeats its step alone, a script's
// nav line) is followed by some other key, which must not be taken for it.
bool WalksAs(const InputEvent& e, std::string_view step) {
    const std::string_view code = e.name;
    if (e.device == InputEvent::Device::Gamepad) {
        return (step == "Up" && code == "dpup") || (step == "Down" && code == "dpdown") ||
               (step == "Left" && code == "dpleft") || (step == "Right" && code == "dpright");
    }
    if (step == "Press") return code == "Return" || code == "Keypad Enter";
    if (step == "Back") return code == "AC Back";
    return code == step;  // the arrows and Backspace go by the same names
}

}  // namespace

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
    for (const InputEvent& event : applying_) {
        if (observer) observer(event);
        // The translator sends a key's walking step just before the key itself: when the
        // screens (or an ad over them) used the step, the key is theirs too.
        const bool afterNav = navTaken_;
        navTaken_ = false;
        const InputEvent* applied = &event;
        InputEvent rest;
        if (capture && capture(event)) {
            if (event.kind == Kind::Nav) {
                navTaken_ = true;
                navStep_ = event.name;
            }
            // A game key by its bindings (Space, Escape, pad A and B) is the cover's as the
            // game key it is, so that it may close the ad; its walking step already went.
            if (event.kind == Kind::Button && event.down && !(afterNav && WalksAs(event, navStep_)))
                if (auto key = GameKeyOf(event)) capture(*key);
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
                if (!ScreensTake(e)) state_.PressKey(e.key);
                break;
            case Kind::Button:
                ApplyButton(e, afterNav && WalksAs(e, navStep_));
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
                // A key pressed for a rebinding is the binding's alone.
                if (!Settings().Rebinding()) navTaken_ = ScreensTake(e);
                navStep_ = e.name;
                break;
            case Kind::Resize:
            case Kind::Wheel:
                ScreensTake(e);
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
    devices_.HoldDeviceSticks(screensHoldKeys && devices_.DeviceSticksActive() &&
                              screensHoldKeys());
    devices_.Resolve(state_);
}

std::optional<InputEvent> InputQueue::GameKeyOf(const InputEvent& button) {
    auto action = Settings().Current().Find(button.device, button.name);
    if (!action || (*action != Action::Space && *action != Action::Escape)) return std::nullopt;
    InputEvent key;
    key.kind = InputEvent::Kind::Key;
    key.key = *action == Action::Space ? Key::Space : Key::Escape;
    return key;
}

void InputQueue::ApplyButton(const InputEvent& e, bool afterNav) {
    using Device = InputEvent::Device;
    if (e.device != Device::Keyboard && e.device != Device::Gamepad) return;
    HostControls& c = Settings();
    // A key whose walking step pressed a binding's button on the Controls page began that
    // rebinding: it is not also the key the rebinding waits for.
    if (!afterNav && c.TakeForRebind(e)) return;
    auto& held = e.device == Device::Keyboard ? heldKeys_ : heldButtons_;
    if (e.down) {
        if (!held.insert(e.name).second) return;  // a repeat
        if (auto key = GameKeyOf(e); key && !afterNav) {
            // A game key, offered to the screens first as the game's own keys are.
            if (!ScreensTake(*key)) state_.PressKey(key->key);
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
