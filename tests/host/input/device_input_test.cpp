#include "host/input/device_input.h"

#include <gtest/gtest.h>

namespace vorla {
namespace {

TEST(DeviceInput, DragActsAsTheStickFromWhereItBegan) {
    DeviceInput d;
    InputState in;
    d.PointerDown(0, Vec2(100, 100));
    d.PointerMove(0, Vec2(145, 100));  // half a radius to the right
    d.Resolve(in);
    EXPECT_FLOAT_EQ(in.Horizontal("Movement"), 0.5f);
    EXPECT_FLOAT_EQ(in.Vertical("Movement"), 0.0f);
    d.PointerMove(0, Vec2(100, -500));  // far up: full deflection, never more
    d.Resolve(in);
    EXPECT_FLOAT_EQ(in.Horizontal("Movement"), 0.0f);
    EXPECT_FLOAT_EQ(in.Vertical("Movement"), 1.0f);
    d.PointerUp(0);
    d.Resolve(in);
    EXPECT_FLOAT_EQ(in.Vertical("Movement"), 0.0f);
}

TEST(DeviceInput, DragBeatsGamepadBeatsKeyboard) {
    DeviceInput d;
    InputState in;
    d.SetKeyboard(Vec2(1, 1));
    d.Resolve(in);
    // Diagonal keys give a unit stick, not a faster diagonal walk.
    EXPECT_NEAR(in.Horizontal("Movement"), 0.70710677f, 1e-6);
    d.SetGamepad(Vec2(0.1f, 0));  // inside the dead zone: the keyboard still counts
    d.Resolve(in);
    EXPECT_NEAR(in.Vertical("Movement"), 0.70710677f, 1e-6);
    d.SetGamepad(Vec2(-0.6f, 0));  // half way from the dead zone to the rim: half speed
    d.Resolve(in);
    EXPECT_NEAR(in.Horizontal("Movement"), -0.5f, 1e-6);
    d.PointerDown(0, Vec2(0, 0));
    d.Resolve(in);
    EXPECT_FLOAT_EQ(in.Horizontal("Movement"), 0.0f);
}

TEST(DeviceInput, IdleDevicesLeaveAScriptedStickAlone) {
    DeviceInput d;
    InputState in;
    in.SetStick("Movement", 0.3f, 0.4f);
    d.Resolve(in);
    EXPECT_FLOAT_EQ(in.Horizontal("Movement"), 0.3f);
    d.SetKeyboard(Vec2(1, 0));
    d.Resolve(in);
    d.SetKeyboard(Vec2(0, 0));
    d.Resolve(in);  // the key came up: the stick rests
    EXPECT_FLOAT_EQ(in.Horizontal("Movement"), 0.0f);
}

TEST(InputState, KeysLastOneFrameAndSticksClamp) {
    InputState in;
    in.PressKey(Key::Space);
    EXPECT_TRUE(in.KeyDown(Key::Space));
    EXPECT_FALSE(in.KeyDown(Key::Escape));
    in.NewFrame();
    EXPECT_FALSE(in.KeyDown(Key::Space));
    in.SetStick("Movement", 3, -7);
    EXPECT_EQ(in.Horizontal("Movement"), 1.0f);
    EXPECT_EQ(in.Vertical("Movement"), -1.0f);
    EXPECT_EQ(in.Horizontal("Other"), 0.0f);
}

}  // namespace
}  // namespace vorla
