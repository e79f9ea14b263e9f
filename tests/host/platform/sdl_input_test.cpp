// SDL's events as the game's input events: which ones count, and what they become.
#include "host/platform/sdl_input.h"

#include "host/input/input_queue.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

namespace vorla {
namespace {

struct Collected final : InputEvents {
    void Push(InputEvent e) override {
        using Kind = InputEvent::Kind;
        std::string s;
        switch (e.kind) {
            case Kind::PointerDown:
                s = "down";
                break;
            case Kind::PointerMove:
                s = "move";
                break;
            case Kind::PointerUp:
                s = "up";
                break;
            case Kind::Key:
                s = e.key == Key::Space ? "key Space" : "key Escape";
                break;
            case Kind::Pause:
                s = e.paused ? "pause" : "resume";
                break;
            case Kind::Quit:
                s = "quit";
                break;
            case Kind::Text:
                s = "text " + e.name;
                break;
            case Kind::Button:
                s = std::string(e.device == InputEvent::Device::Gamepad ? "pad " : "key ") +
                    (e.down ? "down " : "up ") + e.name;
                break;
            case Kind::Nav:
                s = "nav " + e.name;
                break;
            case Kind::Wheel: {
                char text[64];
                std::snprintf(text, sizeof text, "wheel %g at %d %d", e.notches,
                              static_cast<int>(e.x), static_cast<int>(e.y));
                s = text;
                break;
            }
            default:
                s = "other";
                break;
        }
        if (e.kind == Kind::PointerDown || e.kind == Kind::PointerMove ||
            e.kind == Kind::PointerUp) {
            s += " " + std::to_string(e.id) + " " + std::to_string(static_cast<int>(e.x)) + " " +
                 std::to_string(static_cast<int>(e.y));
        }
        seen.push_back(s);
    }
    std::vector<std::string> seen;
};

SDL_Event Mouse(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event KeyDown(SDL_Keycode key, bool repeat, Uint32 type = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event PadButton(Uint8 button, SDL_JoystickID pad = 0, bool down = true) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    return e;
}

SDL_Event PadAxis(Uint8 axis, SDL_JoystickID pad, float value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = axis;
    e.caxis.value = static_cast<Sint16>(value * 32767.0f);
    return e;
}

SDL_Event PadRemoved(SDL_JoystickID pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
}

SDL_Event Wheel(float notches, int x, int y, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = notches;
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}

SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

TEST(SdlInput, EachDeviceEventBecomesOneGameEventOrNone) {
    struct Case {
        const char* what;
        SDL_Event event;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"left button", Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), {"down 0 10 20"}},
        {"release", Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 11, 21), {"up 0 11 21"}},
        {"motion", Mouse(SDL_MOUSEMOTION, 0, 30, 40), {"move 0 30 40"}},
        {"right button", Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20), {}},
        // A touch arrives twice, as a finger and as a mouse; only the finger counts.
        {"touch as mouse",
         Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID),
         {}},
        {"touch motion as mouse", Mouse(SDL_MOUSEMOTION, 0, 5, 5, SDL_TOUCH_MOUSEID), {}},
        {"finger", Finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f), {"down 4 270 240"}},
        {"finger lifted", Finger(SDL_FINGERUP, 3, 1.0f, 1.0f), {"up 4 540 960"}},
        // Every key goes out by name; the bindings decide later what it does.
        {"space", KeyDown(SDLK_SPACE, false), {"key down Space"}},
        {"held space", KeyDown(SDLK_SPACE, true), {}},
        {"escape", KeyDown(SDLK_ESCAPE, false), {"key down Escape"}},
        {"another key", KeyDown(SDLK_q, false), {"key down Q"}},
        {"arrow let go", KeyDown(SDLK_UP, false, SDL_KEYUP), {"key up Up"}},
        {"pad button", PadButton(SDL_CONTROLLER_BUTTON_A, 7, true), {"pad down a"}},
        {"d-pad let go", PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 7, false), {"pad up dpleft"}},
        // The keys that walk the screens, each just before the key itself; arrows repeat
        // their step while held, Enter does not.
        {"arrow", KeyDown(SDLK_LEFT, false), {"nav Left", "key down Left"}},
        {"held arrow", KeyDown(SDLK_DOWN, true), {"nav Down"}},
        {"enter", KeyDown(SDLK_RETURN, false), {"nav Press", "key down Return"}},
        {"held enter", KeyDown(SDLK_RETURN, true), {}},
        {"backspace", KeyDown(SDLK_BACKSPACE, false), {"nav Backspace", "key down Backspace"}},
        {"d-pad", PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP), {"nav Up", "pad down dpup"}},
        {"pad A", PadButton(SDL_CONTROLLER_BUTTON_A), {"pad down a"}},
        {"pad B", PadButton(SDL_CONTROLLER_BUTTON_B), {"pad down b"}},
        {"minimised", Window(SDL_WINDOWEVENT_MINIMIZED), {"pause"}},
        {"restored", Window(SDL_WINDOWEVENT_RESTORED), {"resume"}},
        {"moved", Window(SDL_WINDOWEVENT_MOVED), {}},
        {"closed", SDL_Event{SDL_QUIT}, {"quit"}},
        // The wheel where the pointer is; a touchpad's fractions pass, a flipped one turns
        // back the right way round, a sideways swipe is nothing.
        {"wheel", Wheel(-1, 100, 200), {"wheel -1 at 100 200"}},
        {"touchpad", Wheel(0.25f, 5, 6), {"wheel 0.25 at 5 6"}},
        {"natural scrolling", Wheel(2, 5, 6, true), {"wheel -2 at 5 6"}},
        {"sideways", Wheel(0, 5, 6), {}},
    };
    for (const Case& c : cases) {
        SdlInput input;
        Collected out;
        input.Translate(c.event, 540, 960, out);
        EXPECT_EQ(out.seen, c.expected) << c.what;
    }
}

// The whole way from SDL's events to the "Movement" joystick the game reads.
struct Device {
    SdlInput sdl;
    InputState state;
    InputQueue queue{state};
    void Frame(std::initializer_list<SDL_Event> events) {
        state.NewFrame();
        for (const SDL_Event& e : events)
            sdl.Translate(e, 540, 960, queue);
        sdl.PollSticks(queue);
        queue.Apply();
    }
    float X() const { return state.Horizontal("Movement"); }
    float Y() const { return state.Vertical("Movement"); }
};

TEST(SdlInput, TheDPadSteersLikeTheStickAndTheStickHasARadialDeadZone) {
    Device d;
    d.Frame({PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP, 1, true)});
    EXPECT_FLOAT_EQ(d.Y(), 1.0f);
    d.Frame({PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1, true)});
    EXPECT_NEAR(d.X(), -0.70710677f, 1e-5);  // a diagonal is no faster
    d.Frame({PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP, 1, false),
             PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1, false)});
    EXPECT_FLOAT_EQ(d.X(), 0.0f);
    EXPECT_FLOAT_EQ(d.Y(), 0.0f);

    // The zone is round: 0.1 on both axes (0.14 long) rests, 0.15 on both (0.21 long) is
    // just out of it and starts slow.
    d.Frame({PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 1, 0.1f), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 1, 0.1f)});
    EXPECT_FLOAT_EQ(d.X(), 0.0f);
    d.Frame({PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 1, 0.15f),
             PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 1, -0.15f)});
    EXPECT_GT(d.X(), 0.0f);
    EXPECT_LT(d.X(), 0.02f);
    EXPECT_GT(d.Y(), 0.0f);  // SDL's y grows downward
    // Half way out of the zone is half speed; all the way is full.
    d.Frame({PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 1, 0.6f), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 1, 0)});
    EXPECT_NEAR(d.X(), 0.5f, 1e-3);
    d.Frame({PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 1, 1.0f)});
    EXPECT_NEAR(d.X(), 1.0f, 1e-4);
    // The stick beats the d-pad while it is pushed.
    d.Frame({PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1, true)});
    EXPECT_NEAR(d.X(), 1.0f, 1e-4);
    d.Frame({PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 1, 0)});
    EXPECT_FLOAT_EQ(d.Y(), -1.0f);
}

TEST(SdlInput, ThePadLastUsedSteersAndAnotherTakesOverWhenItLeaves) {
    Device d;
    d.Frame({PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 1, 1.0f)});
    EXPECT_NEAR(d.X(), 1.0f, 1e-4);
    // A second pad drifting a little does not take over; a real push does.
    d.Frame({PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 2, -0.3f)});
    EXPECT_NEAR(d.X(), 1.0f, 1e-4);
    d.Frame({PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 2, -1.0f)});
    EXPECT_NEAR(d.X(), -1.0f, 1e-4);
    // Pad 2 is pulled out: pad 1, still held right, steers again without a new push.
    d.Frame({PadRemoved(2)});
    EXPECT_NEAR(d.X(), 1.0f, 1e-4);
    // The last one pulled out: the stick rests; a pad plugged in later works at once.
    d.Frame({PadRemoved(1)});
    EXPECT_FLOAT_EQ(d.X(), 0.0f);
    d.Frame({PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 3, true)});
    EXPECT_FLOAT_EQ(d.X(), 1.0f);
}

TEST(SdlInput, AHiDpiWindowMeasuresPointersInDrawablePixels) {
    SdlInput input;
    input.SetPixelScale(2, 2);
    Collected out;
    input.Translate(Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), 1080, 1920, out);
    input.Translate(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f), 1080, 1920, out);
    input.Translate(Wheel(1, 10, 20), 1080, 1920, out);
    EXPECT_EQ(out.seen,
              (std::vector<std::string>{"down 0 20 40", "down 4 540 480", "wheel 1 at 20 40"}));
}

}  // namespace
}  // namespace vorla
