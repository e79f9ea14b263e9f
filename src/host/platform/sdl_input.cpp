#include "host/platform/sdl_input.h"

#include <algorithm>

#include "host/widgets/sdl_nav.h"

namespace vorla {

namespace {

// Touches get ids of their own so a finger never passes for the mouse.
constexpr int kMousePointer = 0;
constexpr int kFirstFinger = 1;

// Axis readings past this count as a push that makes a pad the one in use; a pad lying on
// the desk drifts below it.
constexpr float kWakeDeflection = 0.5f;

float AxisValue(Sint16 v) {
    return std::max(-1.0f, static_cast<float>(v) / 32767.0f);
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
    for (auto& [id, pad] : pads_)
        if (pad.handle != nullptr) SDL_GameControllerClose(pad.handle);
    pads_.clear();
    active_ = -1;
}

SdlInput::Pad& SdlInput::PadOf(SDL_JoystickID id) {
    return pads_[id];
}

void SdlInput::Use(SDL_JoystickID id) {
    PadOf(id).used = ++uses_;
    active_ = id;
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
        case SDL_KEYUP: {
            const SDL_Keycode sym = ev.key.keysym.sym;
            // The screens' walking keys go first, so that a key a rebinding takes is not also
            // a step of the focus. Space and Escape are the game's keys, offered to the
            // screens through the bindings; arrows and Backspace repeat while held, as they
            // do in any text field.
            if (ev.type == SDL_KEYDOWN && sym != SDLK_SPACE && sym != SDLK_ESCAPE &&
                (!ev.key.repeat || (sym != SDLK_RETURN && sym != SDLK_KP_ENTER))) {
                PushNav(ev, out);
            }
            if (ev.key.repeat) break;
            const char* name = SDL_GetKeyName(sym);
            if (name == nullptr || *name == '\0') break;
            out.Push(InputEvent::ButtonOf(InputEvent::Device::Keyboard, name,
                                          ev.type == SDL_KEYDOWN));
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const char* name = SDL_GameControllerGetStringForButton(
                static_cast<SDL_GameControllerButton>(ev.cbutton.button));
            if (name == nullptr) break;
            const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
            if (down) Use(ev.cbutton.which);
            // A, B and Back are the game's keys by default; the others may walk the screens.
            const auto b = ev.cbutton.button;
            if (down && b != SDL_CONTROLLER_BUTTON_A && b != SDL_CONTROLLER_BUTTON_B &&
                b != SDL_CONTROLLER_BUTTON_BACK) {
                PushNav(ev, out);
            }
            out.Push(InputEvent::ButtonOf(InputEvent::Device::Gamepad, name, down));
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad& pad = PadOf(ev.caxis.which);
            const float v = AxisValue(ev.caxis.value);
            if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                pad.stick.x = v;
            } else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                pad.stick.y = -v;
            } else {
                break;
            }
            if (ev.caxis.which != active_ && pad.stick.Magnitude() >= kWakeDeflection)
                Use(ev.caxis.which);
            break;
        }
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
        case SDL_MOUSEWHEEL: {
            // Only the vertical turn scrolls; a touchpad's sideways swipe has no list to move.
            const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            const float notches = ev.wheel.preciseY * flip;
            if (ev.wheel.which == SDL_TOUCH_MOUSEID || notches == 0) break;
            e.kind = Kind::Wheel;
            e.x = static_cast<float>(ev.wheel.mouseX) * pixelScale_.x;
            e.y = static_cast<float>(ev.wheel.mouseY) * pixelScale_.y;
            e.notches = notches;
            out.Push(e);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            out.Push(Pointer(ev.type == SDL_FINGERDOWN     ? Kind::PointerDown
                             : ev.type == SDL_FINGERMOTION ? Kind::PointerMove
                                                           : Kind::PointerUp,
                             FingerId(ev.tfinger.fingerId), ev.tfinger.x * w, ev.tfinger.y * h));
            break;
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index here, an instance id everywhere else.
            if (SDL_GameController* handle = SDL_GameControllerOpen(ev.cdevice.which)) {
                const SDL_JoystickID id =
                    SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
                Pad& pad = PadOf(id);
                if (pad.handle != nullptr) SDL_GameControllerClose(pad.handle);
                pad.handle = handle;
                if (active_ < 0) Use(id);
            }
            e.kind = Kind::GamepadAdded;
            e.id = ev.cdevice.which;
            out.Push(e);
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(ev.cdevice.which);
            if (it != pads_.end()) {
                if (it->second.handle != nullptr) SDL_GameControllerClose(it->second.handle);
                pads_.erase(it);
            }
            if (ev.cdevice.which == active_) {
                active_ = -1;
                uint64_t latest = 0;
                for (const auto& [id, pad] : pads_) {
                    if (pad.used >= latest) {
                        latest = pad.used;
                        active_ = id;
                    }
                }
            }
            // The queue lets the stick rest on any removal; the pad still in use then says
            // again where its stick is.
            pushed_ = Vec2();
            e.kind = Kind::GamepadRemoved;
            e.id = ev.cdevice.which;
            out.Push(e);
            break;
        }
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
    auto it = pads_.find(active_);
    const Vec2 stick = it == pads_.end() ? Vec2() : it->second.stick;
    if (stick.x != pushed_.x || stick.y != pushed_.y) {
        pushed_ = stick;
        InputEvent e = InputEvent::Stick({}, stick.x, stick.y);
        e.device = InputEvent::Device::Gamepad;
        out.Push(e);
    }
}

}  // namespace vorla
