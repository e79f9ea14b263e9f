#pragma once
// Where the laid-out screens go each frame: nowhere when headless, through ImGui's draw
// lists and GL in a window or offscreen.
#include <memory>
#include <string>

#include "host/widgets/gl_surface.h"
#include "host/widgets/imgui_canvas.h"
#include "host/widgets/widget_painter.h"

namespace vorla {

class WidgetDrawer {
public:
    virtual ~WidgetDrawer() = default;
    virtual void Draw(const WidgetTree& tree) = 0;
    // False for a drawer that puts nothing anywhere, so a headless run need not lay out.
    virtual bool Draws() const { return true; }
};

class NullWidgetDrawer final : public WidgetDrawer {
public:
    void Draw(const WidgetTree&) override {}
    bool Draws() const override { return false; }
};

// Builds the draw list of a frame; with a surface it also renders it. Without one it is
// what the frame-cost benchmark measures.
class ImGuiWidgetDrawer final : public WidgetDrawer {
public:
    ImGuiWidgetDrawer();
    // An error line when a face could not be read (the built-in face stands in).
    std::optional<std::string> LoadFonts(const std::string& dir) { return canvas_.LoadFonts(dir); }
    // Renders into an offscreen GL surface from now on; false with the reason when no GL.
    bool OpenOffscreen(int width, int height, std::string& error);
    // Renders into the window's GL context, current on this thread, on top of what is there.
    bool UseCurrentContext(int width, int height, std::string& error);
    void Draw(const WidgetTree& tree) override;
    Color clear{0, 0, 0, 0};
    GlSurface* Surface() const { return surface_.get(); }
    ImGuiCanvas& Canvas() { return canvas_; }
    WidgetPainter& Painter() { return painter_; }
    // Vertices of the last frame, to see that drawing happened.
    int LastVertexCount() const { return lastVertices_; }

private:
    void FitAtlas(float scale);
    ImGuiCanvas canvas_;
    WidgetPainter painter_;
    std::unique_ptr<GlSurface> surface_;
    int lastVertices_ = 0;
};

}  // namespace vorla
