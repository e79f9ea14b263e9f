/*
 * Draws ImGui's draw data through OpenGL, either into a hidden SDL window with its own context or
 * into the context that is already current. Both ways in record the size and the ImGui context
 * before starting the renderer, and later calls tell the two apart by whether window_ is null. A
 * frame goes through NewFrame, then Render, then ReadPixels if its picture is wanted, whose bytes
 * WritePng can store. Calls into the ImGui backend switch to imgui_ and put the caller's context
 * back afterwards.
 */
#include "host/widgets/gl_surface.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <cstdlib>
#include <cstring>

#include <stb/stb_image_write.h>

namespace vorla {

std::unique_ptr<GlSurface> GlSurface::OpenOffscreen(int width, int height, ImGuiContext* imgui,
                                                    std::string& error) {
    // The final 0 keeps a driver the environment already names. This has to come before the video
    // start, which reads the variable.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::unique_ptr<GlSurface> s(new GlSurface());
    s->width_ = width;
    s->height_ = height;
    s->imgui_ = imgui;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video for drawing: ") + SDL_GetError();
        return nullptr;
    }
    // Recorded at once, because a failed return below destroys s, and the destructor undoes just
    // the steps marked as done.
    s->sdlStarted_ = true;
    // SDL applies these attributes to windows created afterwards, so they must precede
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    s->window_ = SDL_CreateWindow("vorla widgets", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (s->window_ == nullptr) {
        error = std::string("no window for drawing: ") + SDL_GetError();
        return nullptr;
    }
    s->context_ = SDL_GL_CreateContext(static_cast<SDL_Window*>(s->window_));
    if (s->context_ == nullptr) {
        error = std::string("no GL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    if (!s->StartRenderer(error)) return nullptr;
    return s;
}

bool GlSurface::StartRenderer(std::string& error) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui_);
    // The backend keeps its state in the current ImGui context, hence the switch around it; it
    // also needs a current GL context.
    rendererStarted_ = ImGui_ImplOpenGL3_Init("#version 330 core");
    ImGui::SetCurrentContext(previous);
    if (!rendererStarted_) error = "ImGui's GL renderer did not start";
    return rendererStarted_;
}

std::unique_ptr<GlSurface> GlSurface::AdoptCurrent(int width, int height, ImGuiContext* imgui,
                                                   std::string& error) {
    std::unique_ptr<GlSurface> s(new GlSurface());
    s->width_ = width;
    s->height_ = height;
    s->imgui_ = imgui;
    // Here window_, context_ and sdlStarted_ stay unset, so the destructor stops the renderer but
    // leaves the host's context and SDL running.
    if (SDL_GL_GetCurrentContext() == nullptr) {
        error = "no current GL context to draw the screens into";
        return nullptr;
    }
    if (!s->StartRenderer(error)) return nullptr;
    return s;
}

void GlSurface::ReloadFontTexture() {
    if (window_ != nullptr)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui_);
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
    ImGui::SetCurrentContext(previous);
}

GlSurface::~GlSurface() {
    // The renderer goes first, since freeing its GL objects needs the context; then context,
    // window and SDL, the reverse of their creation.
    if (rendererStarted_) {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(imgui_);
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::SetCurrentContext(previous);
    }
    if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_ != nullptr) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlSurface::NewFrame() {
    if (window_ != nullptr)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui_);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::SetCurrentContext(previous);
}

void GlSurface::Render(const ImDrawData* data, Color clear) {
    glViewport(0, 0, width_, height_);
    // Only our own window is cleared; in an adopted context the screens go over what the host has
    // drawn.
    if (window_ != nullptr) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
        glViewport(0, 0, width_, height_);
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (data == nullptr) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui_);
    ImGui_ImplOpenGL3_RenderDrawData(const_cast<ImDrawData*>(data));
    ImGui::SetCurrentContext(previous);
    if (window_ != nullptr) glFinish();
}

void GlSurface::ReadPixels(std::vector<uint8_t>& rgba) const {
    rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads from the bottom up.
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in: with height 5, rows 0 and 4, then 1 and 3, while row 2
    // stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = rgba.data() + row * y;
        uint8_t* b = rgba.data() + row * (height_ - 1 - y);
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

std::optional<std::string> WritePng(const std::string& path, int width, int height,
                                    const std::vector<uint8_t>& rgba) {
    // A shorter buffer would be read past its end; a longer one passes and its tail is ignored.
    if (rgba.size() < static_cast<size_t>(width) * height * 4)
        return path + ": no picture to write";
    if (stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0)
        return path + ": cannot write the picture";
    return std::nullopt;
}

}  // namespace vorla
