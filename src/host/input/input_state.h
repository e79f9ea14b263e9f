#pragma once
// The input of the current frame, fed by devices in a window and by the script in headless
// runs. Sticks hold their position until moved; keys count as down for one frame only.
#include <map>
#include <set>
#include <string>

#include "core/input.h"

namespace vorla {

class InputState final : public Input {
public:
    float Horizontal(std::string_view joystick) const override;
    float Vertical(std::string_view joystick) const override;
    bool KeyDown(Key key) const override { return down_.count(key) > 0; }

    // Axes are clamped to [-1, 1].
    void SetStick(const std::string& joystick, float x, float y);
    void PressKey(Key key) { down_.insert(key); }
    // Called at the start of every frame, before this frame's inputs arrive.
    void NewFrame() { down_.clear(); }

private:
    struct Stick {
        float x = 0;
        float y = 0;
    };
    std::map<std::string, Stick, std::less<>> sticks_;
    std::set<Key> down_;
};

// "Space" and "Escape"; false for any other name.
bool KeyFromName(std::string_view name, Key* out);
const char* KeyName(Key key);

}  // namespace vorla
