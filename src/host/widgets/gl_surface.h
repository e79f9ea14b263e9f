#pragma once
// A GL surface for the widget layer's own use: an SDL window with a GL 3.3 context, ImGui's
// OpenGL3 renderer over it, and read-back of what was drawn. Hidden and offscreen for tests
// and the demo sheet; the game window draws through the same renderer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/math.h"

struct ImDrawData;
struct ImGuiContext;

namespace vorla {

class GlSurface {
public:
    // Opens a hidden window of this size with the offscreen video driver unless one is set.
    // Null, with the reason in `error`, when there is no GL to be had.
    static std::unique_ptr<GlSurface> OpenOffscreen(int width, int height, ImGuiContext* imgui,
                                                    std::string& error);
    ~GlSurface();

    // Draws into the GL context current on this thread (the game window's) instead of a
    // window of its own; nothing is cleared, so the screens land on top of the 3D scene.
    static std::unique_ptr<GlSurface> AdoptCurrent(int width, int height, ImGuiContext* imgui,
                                                   std::string& error);
    // Follows the game window; an offscreen surface keeps the size it was opened with.
    void Resize(int width, int height) {
        if (window_ != nullptr) return;
        width_ = width;
        height_ = height;
    }

    // Before the canvas starts its frame: makes sure the font texture is on the GPU.
    void NewFrame();
    // After the atlas was rebuilt.
    void ReloadFontTexture();
    void Render(const ImDrawData* data, Color clear);
    // RGBA rows from the top.
    void ReadPixels(std::vector<uint8_t>& rgba) const;
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    // ImGui's GL back end, started on the surface's context for its ImGui context.
    bool StartRenderer(std::string& error);
    GlSurface() = default;
    void* window_ = nullptr;
    void* context_ = nullptr;
    ImGuiContext* imgui_ = nullptr;
    int width_ = 0, height_ = 0;
    bool sdlStarted_ = false;
    bool rendererStarted_ = false;
};

// Writes RGBA rows from the top as a PNG; an error line names the file when it fails.
std::optional<std::string> WritePng(const std::string& path, int width, int height,
                                    const std::vector<uint8_t>& rgba);

}  // namespace vorla
