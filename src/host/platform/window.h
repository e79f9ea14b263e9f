#pragma once
// The windowed run: an SDL2 window with an OpenGL 3.3 context, the frame loop at the
// display's pace, and device input. The renderer draws into it once it exists.
#include "host/input/input_state.h"
#include "host/scene/runtime.h"

namespace vorla {

struct WindowRun {
    Runtime& runtime;
    InputState& input;
};

// Returns the exit status. Without a display, prints one line suggesting --headless.
int RunWindow(WindowRun& run);

}  // namespace vorla
