#pragma once
// Player input as the game reads it: named joysticks with two axes in [-1, 1], and keys
// that went down this frame. Every input arrives as an event in one queue, whoever makes it
// (a device, a script, a replay, an autopilot), so a session can be recorded and replayed.
#include <string>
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

struct InputEvent {
    enum class Kind {
        Stick,
        Key,
        PointerDown,
        PointerMove,
        PointerUp,
        Text,
        Pause,
        Quit,
        GamepadAdded,
        GamepadRemoved,
        // A key that walks the screens' buttons (arrows, d-pad, Enter, Backspace); `name`
        // holds which: Up, Down, Left, Right, Press, Back or Backspace.
        Nav,
        // The window's drawable size changed to x by y pixels, which pointers are measured in.
        Resize,
        // A key of the keyboard or a button of a gamepad went down or up. The host's
        // bindings decide what it does; `Key` is a game key already decided.
        Button,
        // The mouse wheel turned `notches` with the pointer at (x, y) pixels: it scrolls the
        // list under the pointer.
        Wheel,
    };
    // A device's stick (the keyboard's arrows, a gamepad's left stick) is not a joystick of
    // its own: the host decides which device steers "Movement".
    enum class Device { None, Keyboard, Gamepad };

    Kind kind = Kind::Stick;
    Device device = Device::None;  // Stick and Button
    std::string name;  // Stick: the joystick; Text: what was typed; Nav: the key; Button: "W"
    float x = 0;  // Stick: the axes; pointers: the screen position in pixels; Resize: the size
    float y = 0;
    int id = 0;  // pointers: which finger or mouse; gamepads: which pad
    Key key = Key::Space;
    bool paused = true;  // Pause: to the background (true) or back
    bool down = true;    // Button: pressed (true) or let go
    // Wheel: how far it turned, positive away from the player (back up a list), negative
    // toward them; a touchpad gives fractions.
    float notches = 0;

    static InputEvent Stick(std::string joystick, float x, float y) {
        InputEvent e;
        e.name = std::move(joystick);
        e.x = x;
        e.y = y;
        return e;
    }
    static InputEvent ButtonOf(Device device, std::string code, bool down) {
        InputEvent e;
        e.kind = Kind::Button;
        e.device = device;
        e.name = std::move(code);
        e.down = down;
        return e;
    }
};

// Where inputs are pushed; they take effect in the Input phase of the frame.
class InputEvents {
public:
    virtual ~InputEvents() = default;
    virtual void Push(InputEvent event) = 0;
};

}  // namespace vorla
