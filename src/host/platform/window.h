#pragma once
// The game's window: SDL2 with an OpenGL 3.3 context, presented once a frame.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/input.h"

namespace vorla {

class Window {
public:
    // Null without a display, after printing one line that suggests --headless.
    // Opens at the size and place kept in `stateFile` (else 540 x 960, a phone held upright)
    // and keeps them there when it closes.
    static std::unique_ptr<Window> Open(const std::filesystem::path& stateFile = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // This frame's device input, pushed as events.
    void Poll(InputEvents& events);
    // Shows the frame the renderer drew.
    void Present();
    std::pair<int, int> DrawableSize() const;
    // Hands the address to the desktop; a line for the log when nothing can open it.
    std::optional<std::string> OpenUrl(std::string_view url);
    // Seconds since the last call (the first: since opening), the frame time of the next frame.
    double TakeFrameSeconds();

private:
    void PollScreenSize(InputEvents& events);
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorla
