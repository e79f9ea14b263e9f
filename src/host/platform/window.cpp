#include "host/platform/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

bool ProgramOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        const std::string file = (dir.empty() ? "." : dir) + "/" + program;
        if (::access(file.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    SdlInput input;
    Uint64 last = 0;
    bool vsync = false;
    std::filesystem::path stateFile;
    int pushedWidth = 0;  // the drawable size the screens were last told of
    int pushedHeight = 0;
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
    PollScreenSize(events);
    const auto [w, h] = DrawableSize();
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
    PollScreenSize(events);
}

// Pointers and the screens' layout are in drawable pixels, which on a HiDPI screen are more
// than the window's units; a new size goes through the input queue, so a replay lays the
// screens out as the player saw them.
void Window::PollScreenSize(InputEvents& events) {
    int w = 1;
    int h = 1;
    SDL_GetWindowSize(impl_->window, &w, &h);
    const auto [dw, dh] = DrawableSize();
    impl_->input.SetPixelScale(w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f,
                               h > 0 ? static_cast<float>(dh) / static_cast<float>(h) : 1.0f);
    if (dw == impl_->pushedWidth && dh == impl_->pushedHeight) return;
    if (dw < 1 || dh < 1) return;  // minimised: keep the last layout
    impl_->pushedWidth = dw;
    impl_->pushedHeight = dh;
    InputEvent e;
    e.kind = InputEvent::Kind::Resize;
    e.x = static_cast<float>(dw);
    e.y = static_cast<float>(dh);
    events.Push(e);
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

std::optional<std::string> Window::OpenUrl(std::string_view url) {
    const std::string address(url);
    // On the desktop SDL hands the address to xdg-open and cannot tell whether anything
    // took it; without xdg-open there is surely nothing to take it.
    if (!ProgramOnPath("xdg-open"))
        return "no program to open " + address + " (xdg-open is not installed)";
    if (SDL_OpenURL(address.c_str()) != 0)
        return "cannot open " + address + ": " + SDL_GetError();
    return std::nullopt;
}

double Window::TakeFrameSeconds() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double seconds = static_cast<double>(now - impl_->last) / frequency;
    impl_->last = now;
    return std::clamp(seconds, 0.0, kLongestFrame);
}

}  // namespace vorla
