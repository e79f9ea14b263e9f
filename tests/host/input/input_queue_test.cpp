#include "host/input/input_queue.h"

#include <gtest/gtest.h>

namespace vorla {
namespace {

InputEvent KeyEvent(Key key) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.key = key;
    return e;
}

InputEvent KeyboardStick(float x, float y) {
    InputEvent e = InputEvent::Stick("", x, y);
    e.device = InputEvent::Device::Keyboard;
    return e;
}

// Something over the screen takes the input: the game hears no key, and a key held when the
// cover came does not keep walking the character once it goes.
TEST(InputQueue, ATakenEventDoesNotReachTheGameAndATakenStickComesToRest) {
    InputState state;
    InputQueue queue(state);
    int observed = 0;
    queue.observer = [&](const InputEvent&) { ++observed; };
    queue.Push(KeyboardStick(1, 0));
    queue.Apply();
    ASSERT_FLOAT_EQ(state.Horizontal("Movement"), 1);

    bool covered = true;
    queue.capture = [&](const InputEvent&) { return covered; };
    state.NewFrame();
    queue.Push(KeyEvent(Key::Space));
    queue.Push(KeyboardStick(1, 0));
    queue.Apply();
    EXPECT_FALSE(state.KeyDown(Key::Space));
    EXPECT_FLOAT_EQ(state.Horizontal("Movement"), 0);
    EXPECT_EQ(observed, 3) << "a recording still holds what was taken";

    covered = false;
    state.NewFrame();
    queue.Push(KeyEvent(Key::Space));
    queue.Apply();
    EXPECT_TRUE(state.KeyDown(Key::Space));
}

}  // namespace
}  // namespace vorla
