#pragma once
// The input of the current frame, written only by the input queue. Sticks hold their
// position until moved; keys and typed text count for one frame only.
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
    void AddText(const std::string& text) { text_ += text; }
    // What was typed this frame.
    const std::string& Text() const { return text_; }
    // Called at the start of every frame, before this frame's inputs arrive.
    void NewFrame() {
        down_.clear();
        text_.clear();
    }

private:
    struct Stick {
        float x = 0;
        float y = 0;
    };
    std::map<std::string, Stick, std::less<>> sticks_;
    std::set<Key> down_;
    std::string text_;
};

// "Space" and "Escape"; false for any other name.
bool KeyFromName(std::string_view name, Key* out);
const char* KeyName(Key key);

}  // namespace vorla
