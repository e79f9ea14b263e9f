#pragma once
// The one writer of the input state: every input of a frame is pushed here and applied, in
// push order, at the end of the Input phase. Device sticks and pointer drags become the
// "Movement" joystick through DeviceInput; pause and quit go to the run's lifecycle.
#include <functional>
#include <vector>

#include "core/input.h"
#include "host/input/device_input.h"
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
    // Sees every event after the observer and may keep it from the game: true takes it
    // (something covers the screen). A taken stick still comes to rest, so that nothing
    // stays held under the cover.
    std::function<bool(const InputEvent&)> capture;

    // Applies what was pushed since the last call.
    void Apply();
    const DeviceInput& Devices() const { return devices_; }

private:
    InputState& state_;
    DeviceInput devices_;
    std::vector<InputEvent> pending_;
    std::vector<InputEvent> applying_;  // kept, so a frame's events reuse the last one's storage
};

}  // namespace vorla
