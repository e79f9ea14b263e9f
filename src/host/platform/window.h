#pragma once
// The game's window: SDL2 with an OpenGL 3.3 context, presented once a frame.
#include <memory>
#include <string_view>

#include "core/input.h"

namespace vorla {

class Window {
public:
    // Null without a display, after printing one line that suggests --headless.
    static std::unique_ptr<Window> Open();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // This frame's device input, pushed as events.
    void Poll(InputEvents& events);
    void Present();
    void OpenUrl(std::string_view url);
    // Seconds since the last call (the first: since opening), the frame time of the next frame.
    double TakeFrameSeconds();

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorla
