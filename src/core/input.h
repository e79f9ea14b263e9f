#pragma once
// Player input as the game reads it: named joysticks with two axes in [-1, 1], and keys
// that went down this frame.
#include <string_view>

namespace vorla {

enum class Key { Space, Escape };

class Input {
public:
    virtual ~Input() = default;
    virtual float Horizontal(std::string_view joystick) const = 0;
    virtual float Vertical(std::string_view joystick) const = 0;
    virtual bool KeyDown(Key key) const = 0;
};

}  // namespace vorla
