/*
 * Keeps the named sticks' positions and turns key names into keys and back; a stick that has not
 * been set reads as centred.
 */
#include "host/input/input_state.h"

#include <algorithm>

namespace vorla {

float InputState::Horizontal(std::string_view joystick) const {
    auto it = sticks_.find(joystick);
    return it == sticks_.end() ? 0.0f : it->second.x;
}

float InputState::Vertical(std::string_view joystick) const {
    auto it = sticks_.find(joystick);
    return it == sticks_.end() ? 0.0f : it->second.y;
}

void InputState::SetStick(const std::string& joystick, float x, float y) {
    // The first call for a name creates its stick and later ones overwrite it; a push of 1.5 is
    // stored as 1.
    sticks_[joystick] = {std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f)};
}

bool KeyFromName(std::string_view name, Key* out) {
    if (name == "Space") {
        *out = Key::Space;
        return true;
    }
    if (name == "Escape") {
        *out = Key::Escape;
        return true;
    }
    return false;
}

const char* KeyName(Key key) {
    switch (key) {
        case Key::Space:
            return "Space";
        case Key::Escape:
            return "Escape";
    }
    return "?";
}

}  // namespace vorla
