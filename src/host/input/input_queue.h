#pragma once
// The one writer of the input state: every input of a frame is pushed here and applied, in
// push order, at the end of the Input phase. Keys and pad buttons go through the player's
// bindings: the direction keys held make the device's stick, the game keys press a Key.
// Device sticks and pointer drags become the "Movement" joystick through DeviceInput; pause
// and quit go to the run's lifecycle.
#include <functional>
#include <optional>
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
    // Room for a frame's events from the start, so that the first frames do not grow it.
    explicit InputQueue(InputState& state) : state_(state) {
        pending_.reserve(16);
        applying_.reserve(16);
    }

    void Push(InputEvent event) override { pending_.push_back(std::move(event)); }
    // Pause and quit, which the input state does not hold.
    std::function<void(const InputEvent&)> lifecycle;
    // Sees every event as it is applied (the recorder).
    std::function<void(const InputEvent&)> observer;
    // The bindings keys go through; without, the default ones.
    HostControls* controls = nullptr;
    // The screens, which see pointers, keys, typed text and the window's size before the
    // match does: true when they took the event. A pointer whose press they took stays
    // theirs until it comes up; any other press steers the "Movement" joystick. A key they
    // used (Space pressing a focused button, Escape closing a popup) is not the game's.
    std::function<bool(const InputEvent&)> screens;
    // Asked at the end of a frame's inputs while the keys or the pad's stick are off rest:
    // true when a popup is up, whose buttons they walk instead of steering.
    std::function<bool()> screensHoldKeys;
    // Sees every event after the observer, before the screens, and may keep it from both:
    // true takes it (an ad covers the screen). A taken stick still comes to rest, so that nothing
    // stays held under the cover.
    std::function<bool(const InputEvent&)> capture;

    // Applies what was pushed since the last call.
    void Apply();
    const DeviceInput& Devices() const { return devices_; }

private:
    void ApplyButton(const InputEvent& e, bool afterNav);
    // The game key a key or pad button is by the bindings (Space or Escape), if any.
    std::optional<InputEvent> GameKeyOf(const InputEvent& button);
    HostControls& Settings() { return controls != nullptr ? *controls : defaults_; }
    // Lets go of every key and button held (the app went to the background, a pad left).
    void ReleaseHeld(InputEvent::Device device);
    Vec2 HeldAxes(InputEvent::Device device) const;

    bool ScreensTake(const InputEvent& e) { return screens && screens(e); }
    bool Owned(int id) const;
    void SetOwned(int id, bool owned);
    InputState& state_;
    DeviceInput devices_;
    HostControls defaults_;
    std::set<std::string> heldKeys_;
    std::set<std::string> heldButtons_;
    bool navTaken_ = false;  // the event before was a walking step the screens used
    std::string navStep_;    // which step it was
    std::vector<InputEvent> pending_;
    std::vector<InputEvent> applying_;  // kept, so a frame's events reuse the last one's storage
    std::vector<int> owned_;            // pointers pressed on the screens, still down
};

}  // namespace vorla
