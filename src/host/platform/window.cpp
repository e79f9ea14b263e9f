#include "host/platform/window.h"

#include "host/input/device_input.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace vorla {

namespace {

// The window as the player left it: place, size, fullscreen. A phone held upright by default.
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

Vec2 KeyboardAxes() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    float x = 0;
    float y = 0;
    if (keys[SDL_SCANCODE_A] || keys[SDL_SCANCODE_LEFT]) x -= 1;
    if (keys[SDL_SCANCODE_D] || keys[SDL_SCANCODE_RIGHT]) x += 1;
    if (keys[SDL_SCANCODE_S] || keys[SDL_SCANCODE_DOWN]) y -= 1;
    if (keys[SDL_SCANCODE_W] || keys[SDL_SCANCODE_UP]) y += 1;
    return Vec2(x, y);
}

float GamepadAxis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    return pad == nullptr ? 0.0f
                          : static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
}

}  // namespace

int RunWindow(WindowRun& run) {
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char* forced = SDL_getenv("SDL_VIDEODRIVER");
    auto unset = [](const char* v) { return v == nullptr || *v == '\0'; };
    if (unset(x11) && unset(wayland) && unset(forced)) {
        std::fprintf(stderr,
                     "vorla: no display available; use --headless to run without a window\n");
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr,
                     "vorla: no display available (%s); use --headless to run without a window\n",
                     SDL_GetError());
        return 1;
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
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const WindowState state = LoadWindowState(run.stateFile);
    SDL_Window* window =
        SDL_CreateWindow("Vorla", state.x, state.y, state.w, state.h,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (state.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (window == nullptr) {
        std::fprintf(stderr,
                     "vorla: cannot open a window (%s); use --headless to run without one\n",
                     SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (gl == nullptr) {
        std::fprintf(stderr, "vorla: cannot create an OpenGL 3.3 context (%s)\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    // Vsync where the driver gives it; otherwise the loop below caps the rate itself.
    const bool vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    Runtime& rt = run.runtime;
    if (run.onContext && !run.onContext()) {
        if (run.onContextEnd) run.onContextEnd();
        SDL_GL_DeleteContext(gl);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    InputState& input = run.input;
    // Device events are read at the start of each frame, after the previous frame's keys clear.
    bool closing = false;
    DeviceInput devices;
    SDL_GameController* pad = nullptr;
    rt.hooks.Add(FramePhase::Input, [&] {
        SDL_Event ev;
        int w = 1;
        int h = 1;
        SDL_GetWindowSize(window, &w, &h);
        if (run.onDrawableSize) {
            int dw = 0;
            int dh = 0;
            SDL_GL_GetDrawableSize(window, &dw, &dh);
            run.onDrawableSize(dw, dh);
        }
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT:
                    closing = true;
                    break;
                case SDL_KEYDOWN: {
                    if (ev.key.repeat) break;
                    const SDL_Keycode key = ev.key.keysym.sym;
                    const bool alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
                    if (key == SDLK_F11 || (alt && key == SDLK_RETURN)) {
                        const bool full =
                            (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                        break;
                    }
                    if (key == SDLK_SPACE) input.PressKey(Key::Space);
                    if (key == SDLK_ESCAPE) input.PressKey(Key::Escape);
                    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && run.onStart) run.onStart();
                    break;
                }
                case SDL_CONTROLLERBUTTONDOWN:
                    if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
                        input.PressKey(Key::Space);
                        if (run.onStart) run.onStart();
                    }
                    if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
                        ev.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
                        input.PressKey(Key::Escape);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.which != SDL_TOUCH_MOUSEID &&
                        ev.button.button == SDL_BUTTON_LEFT) {
                        devices.PointerDown(
                            Vec2(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                        if (run.onStart) run.onStart();
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (ev.motion.which != SDL_TOUCH_MOUSEID) {
                        devices.PointerMove(
                            Vec2(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                        devices.PointerUp();
                    break;
                case SDL_FINGERDOWN:
                    devices.PointerDown(Vec2(ev.tfinger.x * static_cast<float>(w),
                                             ev.tfinger.y * static_cast<float>(h)));
                    if (run.onStart) run.onStart();
                    break;
                case SDL_FINGERMOTION:
                    devices.PointerMove(Vec2(ev.tfinger.x * static_cast<float>(w),
                                             ev.tfinger.y * static_cast<float>(h)));
                    break;
                case SDL_FINGERUP:
                    devices.PointerUp();
                    break;
                case SDL_CONTROLLERDEVICEADDED:
                    if (pad == nullptr) pad = SDL_GameControllerOpen(ev.cdevice.which);
                    break;
                case SDL_CONTROLLERDEVICEREMOVED:
                    if (pad != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                                              pad)) == ev.cdevice.which) {
                        SDL_GameControllerClose(pad);
                        pad = nullptr;
                    }
                    break;
                case SDL_WINDOWEVENT:
                    // Away from the window the game is in the background: paused and muted.
                    if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                        ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                        rt.SetAppPaused(true);
                    if (ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                        ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                        rt.SetAppPaused(false);
                    break;
                default:
                    break;
            }
        }
        devices.SetKeyboard(KeyboardAxes());
        devices.SetGamepad(Vec2(GamepadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                                -GamepadAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)));
        devices.Resolve(input);
    });
    rt.hooks.Add(FramePhase::Render, [&] {
        int w = 0;
        int h = 0;
        if (!run.onContext) {
            SDL_GL_GetDrawableSize(window, &w, &h);
            glViewport(0, 0, w, h);
            glClearColor(0.16f, 0.20f, 0.26f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        SDL_GL_SwapWindow(window);
    });
    rt.openUrl = [](std::string_view url) { SDL_OpenURL(std::string(url).c_str()); };

    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    double dt = 1.0 / 60.0;
    while (!closing) {
        if (!rt.RunFrame(dt)) break;
        Uint64 now = SDL_GetPerformanceCounter();
        if (!vsync) {
            const double spent = static_cast<double>(now - last) / frequency;
            if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
            now = SDL_GetPerformanceCounter();
        }
        // A long stall (a drag of the window, a debugger) must not become one huge step.
        dt = std::clamp(static_cast<double>(now - last) / frequency, 0.0, 0.1);
        last = now;
    }
    rt.hooks.Clear(FramePhase::Input);
    rt.hooks.Clear(FramePhase::Render);
    if (pad != nullptr) SDL_GameControllerClose(pad);
    SaveWindowState(run.stateFile, window);
    if (run.onContextEnd) run.onContextEnd();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace vorla
