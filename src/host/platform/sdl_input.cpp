#include "host/platform/sdl_input.h"

#include "host/widgets/sdl_nav.h"

namespace vorla {

namespace {

// Touches get ids of their own so a finger never passes for the mouse.
constexpr int kMousePointer = 0;
constexpr int kFirstFinger = 1;

Vec2 KeyboardAxes() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    float x = 0;
    float y = 0;
    if (keys[SDL_SCANCODE_A] || keys[SDL_SCANCODE_LEFT]) x -= 1;
    if (keys[SDL_SCANCODE_D] || keys[SDL_SCANCODE_RIGHT]) x += 1;
    if (keys[SDL_SCANCODE_S] || keys[SDL_SCANCODE_DOWN]) y -= 1;
    if (keys[SDL_SCANCODE_W] || keys[SDL_SCANCODE_UP]) y += 1;
    return Vec2(x, y);
}

float GamepadAxis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    return pad == nullptr ? 0.0f
                          : static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
}

// The keys that walk the screens and are no key of the game's own.
bool PushNav(const SDL_Event& ev, InputEvents& out) {
    const auto nav = NavKeyOf(ev);
    if (!nav) return false;
    InputEvent e;
    e.kind = InputEvent::Kind::Nav;
    e.name = NavKeyName(*nav);
    out.Push(e);
    return true;
}

InputEvent Pointer(InputEvent::Kind kind, int id, float x, float y) {
    InputEvent e;
    e.kind = kind;
    e.id = id;
    e.x = x;
    e.y = y;
    return e;
}

int FingerId(SDL_FingerID finger) {
    return kFirstFinger + static_cast<int>(finger & 0xffff);
}

}  // namespace

void SdlInput::Close() {
    if (pad_ != nullptr) SDL_GameControllerClose(pad_);
    pad_ = nullptr;
}

void SdlInput::Translate(const SDL_Event& ev, int width, int height, InputEvents& out) {
    using Kind = InputEvent::Kind;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    InputEvent e;
    switch (ev.type) {
        case SDL_QUIT:
            e.kind = Kind::Quit;
            out.Push(e);
            break;
        case SDL_KEYDOWN:
            e.kind = Kind::Key;
            if (ev.key.keysym.sym == SDLK_SPACE) {
                if (ev.key.repeat) break;
                e.key = Key::Space;
                out.Push(e);
            } else if (ev.key.keysym.sym == SDLK_ESCAPE) {
                if (ev.key.repeat) break;
                e.key = Key::Escape;
                out.Push(e);
            } else if (!ev.key.repeat || (ev.key.keysym.sym != SDLK_RETURN &&
                                           ev.key.keysym.sym != SDLK_KP_ENTER)) {
                // Arrows and Backspace repeat while held, as they do in any text field.
                PushNav(ev, out);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            // A is the game's other key, B and Back the back key.
            e.kind = Kind::Key;
            if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
                e.key = Key::Space;
                out.Push(e);
            } else if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
                       ev.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) {
                e.key = Key::Escape;
                out.Push(e);
            } else {
                PushNav(ev, out);
            }
            break;
        case SDL_TEXTINPUT:
            e.kind = Kind::Text;
            e.name = ev.text.text;
            out.Push(e);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A touch also arrives as a mouse click; the finger events carry it.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            out.Push(Pointer(ev.type == SDL_MOUSEBUTTONDOWN ? Kind::PointerDown : Kind::PointerUp,
                             kMousePointer, static_cast<float>(ev.button.x) * pixelScale_.x,
                             static_cast<float>(ev.button.y) * pixelScale_.y));
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            out.Push(Pointer(Kind::PointerMove, kMousePointer,
                             static_cast<float>(ev.motion.x) * pixelScale_.x,
                             static_cast<float>(ev.motion.y) * pixelScale_.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            out.Push(Pointer(ev.type == SDL_FINGERDOWN     ? Kind::PointerDown
                             : ev.type == SDL_FINGERMOTION ? Kind::PointerMove
                                                           : Kind::PointerUp,
                             FingerId(ev.tfinger.fingerId), ev.tfinger.x * w, ev.tfinger.y * h));
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (pad_ == nullptr) pad_ = SDL_GameControllerOpen(ev.cdevice.which);
            e.kind = Kind::GamepadAdded;
            e.id = ev.cdevice.which;
            out.Push(e);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad_ != nullptr &&
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == ev.cdevice.which) {
                SDL_GameControllerClose(pad_);
                pad_ = nullptr;
            }
            e.kind = Kind::GamepadRemoved;
            e.id = ev.cdevice.which;
            out.Push(e);
            break;
        case SDL_WINDOWEVENT:
            // Away from the window (minimised or another window in front), the game is in the
            // background: paused and muted until the player comes back.
            if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                e.kind = Kind::Pause;
                e.paused = ev.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                           ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
                out.Push(e);
            }
            break;
        default:
            break;
    }
}

void SdlInput::PollSticks(InputEvents& out) {
    const Vec2 keyboard = KeyboardAxes();
    if (keyboard.x != keyboard_.x || keyboard.y != keyboard_.y) {
        keyboard_ = keyboard;
        InputEvent e = InputEvent::Stick({}, keyboard.x, keyboard.y);
        e.device = InputEvent::Device::Keyboard;
        out.Push(e);
    }
    const Vec2 pad(GamepadAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX),
                   -GamepadAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY));
    if (pad.x != gamepad_.x || pad.y != gamepad_.y) {
        gamepad_ = pad;
        InputEvent e = InputEvent::Stick({}, pad.x, pad.y);
        e.device = InputEvent::Device::Gamepad;
        out.Push(e);
    }
}

}  // namespace vorla
