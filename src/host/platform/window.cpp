#include "host/platform/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/platform/sdl_input.h"

namespace vorla {

namespace {

// A long stall (a drag of the window, a debugger) must not become one huge step.
constexpr double kLongestFrame = 0.1;

}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    SdlInput input;
    Uint64 last = 0;
};

std::unique_ptr<Window> Window::Open() {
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
    impl->window = SDL_CreateWindow("Vorla", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                    960, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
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
    SDL_GL_SetSwapInterval(1);
    impl->last = SDL_GetPerformanceCounter();
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() {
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
    while (SDL_PollEvent(&ev))
        impl_->input.Translate(ev, w, h, events);
    impl_->input.PollSticks(events);
}

void Window::Present() {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.16f, 0.20f, 0.26f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(impl_->window);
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
