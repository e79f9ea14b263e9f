#include "host/widgets/widget_drawer.h"

#include <imgui.h>

namespace vorla {

ImGuiWidgetDrawer::ImGuiWidgetDrawer() = default;

bool ImGuiWidgetDrawer::OpenOffscreen(int width, int height, std::string& error) {
    if (canvas_.Faces().extraBold == nullptr) canvas_.LoadFonts(DefaultFontDir());
    surface_ = GlSurface::OpenOffscreen(width, height, canvas_.Context(), error);
    return surface_ != nullptr;
}

void ImGuiWidgetDrawer::Draw(const WidgetTree& tree) {
    if (surface_) surface_->NewFrame();
    const Vec2 size = tree.WindowSize();
    canvas_.BeginFrame(size.x, size.y);
    painter_.Paint(tree, canvas_.List(), canvas_.Faces());
    ImDrawData* data = canvas_.EndFrame();
    lastVertices_ = data != nullptr ? data->TotalVtxCount : 0;
    if (surface_) surface_->Render(data, clear);
}

}  // namespace vorla
