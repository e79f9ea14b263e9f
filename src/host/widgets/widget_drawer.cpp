#include "host/widgets/widget_drawer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace vorla {

ImGuiWidgetDrawer::ImGuiWidgetDrawer() = default;

bool ImGuiWidgetDrawer::OpenOffscreen(int width, int height, std::string& error) {
    if (canvas_.Faces().extraBold == nullptr) canvas_.LoadFonts(DefaultFontDir());
    surface_ = GlSurface::OpenOffscreen(width, height, canvas_.Context(), error);
    return surface_ != nullptr;
}

bool ImGuiWidgetDrawer::UseCurrentContext(int width, int height, std::string& error) {
    if (canvas_.Faces().extraBold == nullptr) canvas_.LoadFonts(DefaultFontDir());
    surface_ = GlSurface::AdoptCurrent(width, height, canvas_.Context(), error);
    return surface_ != nullptr;
}

// Text drawn much larger than the atlas holds it goes soft, so the chunky face follows the
// window's scale in steps (a rebuild costs a few milliseconds; resizing a window does not
// rebuild on every pixel).
void ImGuiWidgetDrawer::FitAtlas(float scale) {
    const float want = std::clamp(std::round(scale * 4) / 4, 1.0f, 2.0f) * 64;
    if (canvas_.Faces().extraBold != nullptr && want == canvas_.BoldPixels()) return;
    const std::string dir = canvas_.FontDir().empty() ? DefaultFontDir() : canvas_.FontDir();
    canvas_.LoadFonts(dir, want);
    painter_.ForgetIcons();
    if (surface_) surface_->ReloadFontTexture();
}

void ImGuiWidgetDrawer::Draw(const WidgetTree& tree) {
    FitAtlas(tree.GetCanvas().scale);
    if (surface_) {
        surface_->Resize(static_cast<int>(tree.WindowSize().x),
                         static_cast<int>(tree.WindowSize().y));
        surface_->NewFrame();
    }
    const Vec2 size = tree.WindowSize();
    canvas_.BeginFrame(size.x, size.y);
    painter_.Paint(tree, canvas_.List(), canvas_.Faces());
    if (overlay) overlay(canvas_.List(), canvas_.Faces());
    ImDrawData* data = canvas_.EndFrame();
    lastVertices_ = data != nullptr ? data->TotalVtxCount : 0;
    if (surface_) surface_->Render(data, clear);
}

}  // namespace vorla
