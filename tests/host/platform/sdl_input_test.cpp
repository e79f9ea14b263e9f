// SDL's events as the game's input events: which ones count, and what they become.
#include "host/platform/sdl_input.h"

#include <gtest/gtest.h>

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
            case Kind::Nav:
                s = "nav " + e.name;
                break;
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

SDL_Event KeyDown(SDL_Keycode key, bool repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event PadButton(Uint8 button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = button;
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
        {"space", KeyDown(SDLK_SPACE, false), {"key Space"}},
        {"held space", KeyDown(SDLK_SPACE, true), {}},
        {"escape", KeyDown(SDLK_ESCAPE, false), {"key Escape"}},
        {"another key", KeyDown(SDLK_q, false), {}},
        // The keys that walk the screens; arrows repeat while held, Enter does not.
        {"arrow", KeyDown(SDLK_LEFT, false), {"nav Left"}},
        {"held arrow", KeyDown(SDLK_DOWN, true), {"nav Down"}},
        {"enter", KeyDown(SDLK_RETURN, false), {"nav Press"}},
        {"held enter", KeyDown(SDLK_RETURN, true), {}},
        {"backspace", KeyDown(SDLK_BACKSPACE, false), {"nav Backspace"}},
        {"d-pad", PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP), {"nav Up"}},
        {"pad A", PadButton(SDL_CONTROLLER_BUTTON_A), {"key Space"}},
        {"pad B", PadButton(SDL_CONTROLLER_BUTTON_B), {"key Escape"}},
        {"minimised", Window(SDL_WINDOWEVENT_MINIMIZED), {"pause"}},
        {"restored", Window(SDL_WINDOWEVENT_RESTORED), {"resume"}},
        {"moved", Window(SDL_WINDOWEVENT_MOVED), {}},
        {"closed", SDL_Event{SDL_QUIT}, {"quit"}},
    };
    for (const Case& c : cases) {
        SdlInput input;
        Collected out;
        input.Translate(c.event, 540, 960, out);
        EXPECT_EQ(out.seen, c.expected) << c.what;
    }
}

TEST(SdlInput, AHiDpiWindowMeasuresPointersInDrawablePixels) {
    SdlInput input;
    input.SetPixelScale(2, 2);
    Collected out;
    input.Translate(Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), 1080, 1920, out);
    input.Translate(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f), 1080, 1920, out);
    EXPECT_EQ(out.seen, (std::vector<std::string>{"down 0 20 40", "down 4 540 480"}));
}

}  // namespace
}  // namespace vorla
