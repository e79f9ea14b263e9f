#pragma once
// Turns SDL's events into the game's input events. It keeps only what a translation needs
// (the open gamepads, which one is in use, the stick last pushed); what the events mean is
// the input queue's business. Keys and pad buttons go out by name, down and up, for the
// player's bindings to give them a meaning.
#include <SDL.h>

#include <map>

#include "core/input.h"
#include "core/math.h"

namespace vorla {

class SdlInput {
public:
    SdlInput() = default;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput() { Close(); }
    // Lets go of the gamepads; before SDL shuts down.
    void Close();

    // `width`, `height`: the size pointers are measured in (the drawable's), which touch
    // positions are fractions of.
    void Translate(const SDL_Event& ev, int width, int height, InputEvents& out);
    // Drawable pixels per window unit on a HiDPI screen, by which mouse positions are scaled.
    void SetPixelScale(float x, float y) { pixelScale_ = Vec2(x, y); }
    // Once a frame after the events: the left stick of the pad in use, pushed only when it
    // changes, so a recording holds no line for a stick held still.
    void PollSticks(InputEvents& out);

private:
    struct Pad {
        SDL_GameController* handle = nullptr;  // null for a pad only known by its events
        Vec2 stick;                            // y up
        uint64_t used = 0;                     // when it last moved or pressed, for hot-plug
    };
    Pad& PadOf(SDL_JoystickID id);
    void Use(SDL_JoystickID id);

    // Every pad plugged in, by SDL's instance id. The one last used steers; when it leaves,
    // the one used before it takes over.
    std::map<SDL_JoystickID, Pad> pads_;
    SDL_JoystickID active_ = -1;
    uint64_t uses_ = 0;
    Vec2 pushed_;
    Vec2 pixelScale_{1, 1};
};

}  // namespace vorla
