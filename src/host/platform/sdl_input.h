#pragma once
// Turns SDL's events into the game's input events. It keeps only what a translation needs
// (the open gamepad, the device sticks last pushed); what the events mean is the input
// queue's business.
#include <SDL.h>

#include "core/input.h"
#include "core/math.h"

namespace vorla {

class SdlInput {
public:
    SdlInput() = default;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput() { Close(); }
    // Lets go of the gamepad; before SDL shuts down.
    void Close();

    // `width`, `height`: the size pointers are measured in (the drawable's), which touch
    // positions are fractions of.
    void Translate(const SDL_Event& ev, int width, int height, InputEvents& out);
    // Drawable pixels per window unit on a HiDPI screen, by which mouse positions are scaled.
    void SetPixelScale(float x, float y) { pixelScale_ = Vec2(x, y); }
    // Once a frame after the events: the keyboard's arrows and the gamepad's stick, pushed
    // only when they change, so a recording holds no line for a key held still.
    void PollSticks(InputEvents& out);

private:
    SDL_GameController* pad_ = nullptr;
    Vec2 keyboard_;
    Vec2 gamepad_;
    Vec2 pixelScale_{1, 1};
};

}  // namespace vorla
