#pragma once
// The windowed run: an SDL2 window with an OpenGL 3.3 context, the frame loop at the
// display's pace, and device input. The renderer draws into it once it exists.
#include <filesystem>
#include <functional>

#include "host/input/input_state.h"
#include "host/scene/runtime.h"

namespace vorla {

struct WindowRun {
    Runtime& runtime;
    InputState& input;
    // The GL context exists: install what draws into it; false stops the run.
    std::function<bool()> onContext;
    // The GL context is about to go: release what lives in it.
    std::function<void()> onContextEnd;
    // The drawable size in pixels, before every frame (it changes with a resize or a move to
    // another screen).
    std::function<void(int, int)> onDrawableSize;
    // A click, Enter or the gamepad's A: what starts the level on the home view.
    std::function<void()> onStart;
    // Where the window's size and place are kept between runs; empty keeps nothing.
    std::filesystem::path stateFile;
};

// Returns the exit status. Without a display, prints one line suggesting --headless.
int RunWindow(WindowRun& run);

}  // namespace vorla
