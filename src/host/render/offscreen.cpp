/*
 * Gives GL code a context without a display, and a framebuffer to draw into and read back.
 * OffscreenContext owns an SDL window, its GL context and one hold on SDL's video subsystem.
 * RenderTarget owns GL objects that live in whichever context is current, so a context has to
 * exist before a target is made and outlive it. Pixels go from ReadPixels to WritePng in the same
 * top-down RGBA layout.
 */
#include "host/render/offscreen.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace vorla::render {

std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string* error, Api api) {
    auto fail = [&](const char* what) {
        if (error != nullptr) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    // The hint has to come before the video subsystem starts, as SDL picks its driver at that
    // point.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no offscreen video driver");
    const bool es = api == Api::Es30;
    // SDL reads these attributes when it creates the window and context, so they are set first:
    // 3.0 ES or 3.3 core.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    // SDL makes a GL context for a window, so a tiny hidden one exists to carry it.
    SDL_Window* window =
        SDL_CreateWindow("vorla", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("no offscreen window");
    }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    // Each failure undoes the steps already taken, in reverse, so a failed Create leaves no window
    // and no hold on the subsystem.
    if (gl == nullptr) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(es ? "no OpenGL ES 3.0 context" : "no OpenGL 3.3 context");
    }
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<OffscreenContext> c(new OffscreenContext());
    c->window_ = window;
    c->context_ = gl;
    return c;
}

void OffscreenContext::MakeCurrent() {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
}

// Goes in reverse order of creation. SDL counts subsystem starts, so this quit balances the one in
// Create and leaves other users of video running.
OffscreenContext::~OffscreenContext() {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

RenderTarget::RenderTarget(int width, int height) : width_(width), height_(height) {
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // Depth and stencil share one packed buffer, attached to both points at once.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // Leaves the default framebuffer bound, so a caller must bind Framebuffer() before drawing
    // into the target.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The context that made these names must be current here.
RenderTarget::~RenderTarget() {
    glDeleteRenderbuffers(1, &depth_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteFramebuffers(1, &fbo_);
}

std::vector<uint8_t> RenderTarget::ReadPixels() const {
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::vector<uint8_t> out(bottomUp.size());
    const size_t row = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y) {
        // GL returns the bottom row first, so rows are copied in reverse: with height 3, output
        // row 0 comes from row 2.
        std::copy_n(bottomUp.data() + static_cast<size_t>(height_ - 1 - y) * row, row,
                    out.data() + static_cast<size_t>(y) * row);
    }
    return out;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // Keeps the writer from reading past the end of a short buffer; a longer one is accepted and
    // its tail ignored.
    if (rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace vorla::render
