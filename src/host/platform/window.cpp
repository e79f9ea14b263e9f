#include "host/platform/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "host/platform/sdl_input.h"

namespace vorla {

namespace {

// A long stall (a drag of the window, a debugger) must not become one huge step.
constexpr double kLongestFrame = 0.1;
// Without vsync the loop holds itself to this rate.
constexpr double kFrameCap = 1.0 / 60.0;

// The window as the player left it: place, size, fullscreen.
struct WindowState {
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    int w = 540;
    int h = 960;
    bool fullscreen = false;
};

WindowState LoadWindowState(const std::filesystem::path& file) {
    WindowState s;
    if (file.empty()) return s;
    std::ifstream in(file);
    WindowState read;
    int full = 0;
    // A damaged or foreign file is ignored: the default window is always a good start.
    if (in >> read.x >> read.y >> read.w >> read.h >> full && read.w >= 64 && read.h >= 64 &&
        read.w <= 16384 && read.h <= 16384) {
        read.fullscreen = full != 0;
        s = read;
    }
    return s;
}

void SaveWindowState(const std::filesystem::path& file, SDL_Window* window) {
    if (file.empty()) return;
    WindowState s;
    s.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // Fullscreen reports the screen's size; the windowed size is the one to come back to.
    if (s.fullscreen) SDL_SetWindowFullscreen(window, 0);
    SDL_GetWindowPosition(window, &s.x, &s.y);
    SDL_GetWindowSize(window, &s.w, &s.h);
    const std::filesystem::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp);
        out << s.x << ' ' << s.y << ' ' << s.w << ' ' << s.h << ' ' << (s.fullscreen ? 1 : 0)
            << '\n';
        if (!out) return;
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
}

}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    SdlInput input;
    Uint64 last = 0;
    bool vsync = false;
    std::filesystem::path stateFile;
};

std::unique_ptr<Window> Window::Open(const std::filesystem::path& stateFile) {
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char* forced = SDL_getenv("SDL_VIDEODRIVER");
    auto unset = [](const char* v) { return v == nullptr || *v == '\0'; };
    if (unset(x11) && unset(wayland) && unset(forced)) {
        std::fprintf(stderr,
                     "vorla: no display available; use --headless to run without a window\n");
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr,
                     "vorla: no display available (%s); use --headless to run without a window\n",
                     SDL_GetError());
        return nullptr;
    }
    // SDL falls back to its offscreen driver when there is no display; a player would see
    // nothing, so only take it when asked for by name (screenshots under SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool headlessDriver = driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 ||
                                                SDL_strcmp(driver, "dummy") == 0);
    if (headlessDriver && (asked == nullptr || SDL_strcmp(asked, driver) != 0)) {
        std::fprintf(stderr,
                     "vorla: no display available; use --headless to run without a window\n");
        SDL_Quit();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    auto impl = std::make_unique<Impl>();
    impl->stateFile = stateFile;
    const WindowState state = LoadWindowState(stateFile);
    impl->window =
        SDL_CreateWindow("Vorla", state.x, state.y, state.w, state.h,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (state.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (impl->window == nullptr) {
        std::fprintf(stderr,
                     "vorla: cannot open a window (%s); use --headless to run without one\n",
                     SDL_GetError());
        SDL_Quit();
        return nullptr;
    }
    impl->gl = SDL_GL_CreateContext(impl->window);
    if (impl->gl == nullptr) {
        std::fprintf(stderr, "vorla: cannot create an OpenGL 3.3 context (%s)\n", SDL_GetError());
        SDL_DestroyWindow(impl->window);
        SDL_Quit();
        return nullptr;
    }
    // Adaptive vsync where the driver has it, plain vsync else, and a frame cap when neither.
    impl->vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    impl->last = SDL_GetPerformanceCounter();
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() {
    SaveWindowState(impl_->stateFile, impl_->window);
    impl_->input.Close();
    SDL_GL_DeleteContext(impl_->gl);
    SDL_DestroyWindow(impl_->window);
    SDL_Quit();
}

void Window::Poll(InputEvents& events) {
    int w = 1;
    int h = 1;
    SDL_GetWindowSize(impl_->window, &w, &h);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_KEYDOWN && !ev.key.repeat) {
            const SDL_Keycode key = ev.key.keysym.sym;
            const bool alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
            if (key == SDLK_F11 || (alt && key == SDLK_RETURN)) {
                const bool full =
                    (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                continue;
            }
        }
        impl_->input.Translate(ev, w, h, events);
    }
    impl_->input.PollSticks(events);
}

void Window::Present() {
    SDL_GL_SwapWindow(impl_->window);
    if (impl_->vsync) return;
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - impl_->last) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    if (spent < kFrameCap) SDL_Delay(static_cast<Uint32>((kFrameCap - spent) * 1000.0));
}

std::pair<int, int> Window::DrawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return {w, h};
}

std::pair<int, int> Window::Size() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return {w, h};
}

void Window::OpenUrl(std::string_view url) {
    SDL_OpenURL(std::string(url).c_str());
}

double Window::TakeFrameSeconds() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double seconds = static_cast<double>(now - impl_->last) / frequency;
    impl_->last = now;
    return std::clamp(seconds, 0.0, kLongestFrame);
}

}  // namespace vorla
