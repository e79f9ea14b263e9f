// Who gets a device's input: the screens first, the match with what they leave.
#include "host/input/input_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorla {
namespace {

InputEvent Pointer(InputEvent::Kind kind, int id, float x, float y) {
    InputEvent e;
    e.kind = kind;
    e.id = id;
    e.x = x;
    e.y = y;
    return e;
}

// A button over the left half of a 200-wide screen, and a popup that takes the keys.
struct Screens {
    std::vector<std::string> seen;
    bool popup = false;
    bool Take(const InputEvent& e) {
        using Kind = InputEvent::Kind;
        switch (e.kind) {
            case Kind::PointerDown:
                if (e.x >= 100) return false;
                seen.push_back("down " + std::to_string(e.id));
                return true;
            case Kind::PointerMove:
                seen.push_back("move " + std::to_string(e.id));
                return true;
            case Kind::PointerUp:
                seen.push_back("up " + std::to_string(e.id));
                return true;
            case Kind::Key:
                return popup;
            default:
                return false;
        }
    }
};

TEST(InputQueue, APressOnTheScreensIsTheirsAndAnyOtherSteers) {
    InputState state;
    InputQueue queue(state);
    Screens screens;
    queue.screens = [&](const InputEvent& e) { return screens.Take(e); };
    using Kind = InputEvent::Kind;

    // On the button: the screens see the press, its drag and its release; nothing steers,
    // even when the finger slides off the button.
    queue.Push(Pointer(Kind::PointerDown, 1, 50, 50));
    queue.Push(Pointer(Kind::PointerMove, 1, 190, 50));
    queue.Apply();
    EXPECT_FLOAT_EQ(state.Horizontal("Movement"), 0.0f);
    queue.Push(Pointer(Kind::PointerUp, 1, 190, 50));
    queue.Apply();
    EXPECT_EQ(screens.seen, (std::vector<std::string>{"down 1", "move 1", "up 1"}));

    // Beside it: the joystick's, and the screens hear nothing of that finger.
    screens.seen.clear();
    queue.Push(Pointer(Kind::PointerDown, 2, 150, 50));
    queue.Push(Pointer(Kind::PointerMove, 2, 195, 50));
    queue.Apply();
    EXPECT_FLOAT_EQ(state.Horizontal("Movement"), 0.5f);
    queue.Push(Pointer(Kind::PointerUp, 2, 195, 50));
    queue.Apply();
    EXPECT_FLOAT_EQ(state.Horizontal("Movement"), 0.0f);
    EXPECT_TRUE(screens.seen.empty());

    // A key the screens use is not the game's.
    InputEvent space;
    space.kind = Kind::Key;
    space.key = Key::Space;
    queue.Push(space);
    queue.Apply();
    EXPECT_TRUE(state.KeyDown(Key::Space));
    state.NewFrame();
    screens.popup = true;
    queue.Push(space);
    queue.Apply();
    EXPECT_FALSE(state.KeyDown(Key::Space));
}

TEST(InputQueue, HeldKeysStopSteeringWhileAPopupIsUpAndSteerAgainAfter) {
    InputState state;
    InputQueue queue(state);
    bool popup = false;
    queue.screensHoldKeys = [&] { return popup; };
    InputEvent right = InputEvent::Stick({}, 1, 0);
    right.device = InputEvent::Device::Keyboard;
    queue.Push(right);
    queue.Apply();
    EXPECT_FLOAT_EQ(state.Horizontal("Movement"), 1.0f);
    popup = true;
    queue.Apply();  // no new event: the key is still held
    EXPECT_FLOAT_EQ(state.Horizontal("Movement"), 0.0f);
    popup = false;
    queue.Apply();
    EXPECT_FLOAT_EQ(state.Horizontal("Movement"), 1.0f);
}

}  // namespace
}  // namespace vorla
