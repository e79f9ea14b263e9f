#pragma once
// The one writer of the input state: every input of a frame is pushed here and applied, in
// push order, at the end of the Input phase. Keys and pad buttons go through the player's
// bindings: the direction keys held make the device's stick, the game keys press a Key.
// Device sticks and pointer drags become the "Movement" joystick through DeviceInput; pause
// and quit go to the run's lifecycle.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/input.h"
#include "host/input/device_input.h"
#include "host/input/host_controls.h"
#include "host/input/input_state.h"

namespace vorla {

class InputQueue final : public InputEvents {
public:
    explicit InputQueue(InputState& state) : state_(state) {}

    void Push(InputEvent event) override { pending_.push_back(std::move(event)); }
    // Pause and quit, which the input state does not hold.
    std::function<void(const InputEvent&)> lifecycle;
    // Sees every event as it is applied (the recorder).
    std::function<void(const InputEvent&)> observer;
    // The bindings keys go through; without, the default ones.
    HostControls* controls = nullptr;

    // Applies what was pushed since the last call.
    void Apply();
    const DeviceInput& Devices() const { return devices_; }

private:
    void ApplyButton(const InputEvent& e);
    // Lets go of every key and button held (the app went to the background, a pad left).
    void ReleaseHeld(InputEvent::Device device);
    Vec2 HeldAxes(InputEvent::Device device) const;

    InputState& state_;
    DeviceInput devices_;
    HostControls defaults_;
    std::set<std::string> heldKeys_;
    std::set<std::string> heldButtons_;
    std::vector<InputEvent> pending_;
    std::vector<InputEvent> applying_;  // kept, so a frame's events reuse the last one's storage
};

}  // namespace vorla
