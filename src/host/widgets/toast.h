#pragma once
// A short message over the game, such as "Saved screenshot ...": a pill near the bottom of the
// window that slides in, stays a moment and fades. It draws after everything else and is
// never in a screenshot, as the frame is read before it is drawn.
#include <memory>
#include <optional>
#include <string>

#include "host/widgets/imgui_canvas.h"

struct ImDrawList;

namespace vorla {

class GlSurface;

enum class ToastKind { Done, Failed };

// Draws the toast `age` seconds into its `life`, in a window of this size.
void PaintToast(ImDrawList& dl, const FontFaces& faces, float width, float height,
                const std::string& text, ToastKind kind, double age, double life);

class Toast {
public:
    static constexpr double kLife = 2.6;

    Toast();
    ~Toast();
    Toast(const Toast&) = delete;
    Toast& operator=(const Toast&) = delete;

    // Replaces whatever toast is showing.
    void Show(std::string text, ToastKind kind);
    bool Showing() const { return !text_.empty(); }
    // Ages the toast by `dt` and draws it into the GL context current on this thread. The
    // first call starts ImGui's renderer there; when that fails the toast stays unseen and
    // the reason comes back once.
    std::optional<std::string> Draw(int width, int height, double dt);

private:
    ImGuiCanvas canvas_;
    std::unique_ptr<GlSurface> surface_;
    bool surfaceFailed_ = false;
    std::string text_;
    ToastKind kind_ = ToastKind::Done;
    double age_ = 0;
};

}  // namespace vorla
