/*
 * Draws a brief message pill with a glyph and outlined text, and runs its life from first frame to
 * last. Show only stores the message and resets its age; Draw does the GL work, starting a surface
 * on first use, painting at the current age and then advancing it. PaintToast keeps no state, so
 * position and opacity follow from age, life and window size alone. Draw must run on the thread
 * whose GL context is current.
 */
#include "host/widgets/toast.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "host/widgets/gl_surface.h"
#include "host/widgets/widget_painter.h"

namespace vorla {

namespace {

ImU32 Rgba(float r, float g, float b, float a) {
    return ImGui::ColorConvertFloat4ToU32({r, g, b, a});
}

// A camera for a saved shot, a cross for a failed one, white on the pill.
void PaintGlyph(ImDrawList& dl, ToastKind kind, ImVec2 c, float s, float alpha) {
    const ImU32 white = Rgba(1, 1, 1, alpha);
    if (kind == ToastKind::Failed) {
        // The cross is two diagonals, each reaching 0.45 of the disc's radius either side of the
        // centre.
        const float r = s * 0.42f;
        dl.AddCircleFilled(c, r + s * 0.08f, Rgba(1.0f, 0.42f, 0.55f, alpha), 32);
        const float d = r * 0.45f;
        dl.AddLine({c.x - d, c.y - d}, {c.x + d, c.y + d}, white, s * 0.12f);
        dl.AddLine({c.x - d, c.y + d}, {c.x + d, c.y - d}, white, s * 0.12f);
        return;
    }
    // Painted back to front: the bump on top first, then the body over its lower half, then the
    // dark lens with a blue centre.
    const float w = s * 0.95f, h = s * 0.66f;
    dl.AddRectFilled({c.x - w * 0.2f, c.y - h * 0.5f - s * 0.16f}, {c.x + w * 0.2f, c.y}, white,
                     s * 0.06f);
    dl.AddRectFilled({c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2}, white, s * 0.14f);
    dl.AddCircleFilled({c.x, c.y + s * 0.02f}, h * 0.34f, Rgba(0.12f, 0.07f, 0.22f, alpha), 32);
    dl.AddCircleFilled({c.x, c.y + s * 0.02f}, h * 0.2f, Rgba(0.25f, 0.63f, 1.0f, alpha), 32);
}

}  // namespace

void PaintToast(ImDrawList& dl, const FontFaces& faces, float width, float height,
                const std::string& text, ToastKind kind, double age, double life) {
    // The end is exclusive: with a life of 2.6, an age of 2.6 draws nothing.
    if (faces.extraBold == nullptr || age < 0 || age >= life) return;
    // Sized like the HUD's counters: from the short side of the window, a phone's at 1.
    const float scale = std::max(0.5f, std::min(width, height) / 540.0f);
    const float textPx = 24 * scale;
    const float glyph = 30 * scale;
    const float padX = 20 * scale, padY = 12 * scale, gap = 12 * scale;
    // Slides up and in over a fifth of a second, fades over the last half.
    const float in = static_cast<float>(std::clamp(age / 0.2, 0.0, 1.0));
    const float out = static_cast<float>(std::clamp((life - age) / 0.5, 0.0, 1.0));
    // The smaller ramp wins, so a life too short for both never jumps in opacity.
    const float alpha = std::min(in, out);
    // Fast at first, then settling: at age 0.1 `in` is 0.5 and `ease` 0.75, which leaves 6 of the
    // 24 units to slide.
    const float ease = 1 - (1 - in) * (1 - in);

    // A long file name shrinks the text rather than leave the window.
    float px = textPx;
    ImVec2 size = faces.extraBold->CalcTextSizeA(px, FLT_MAX, 0, text.c_str());
    // At 540 by 960 the scale is 1 and the room 540 - 72 - 30 - 12 = 426 pixels, so text 852 wide
    // is halved to 12 pixels high. A window with no room at all keeps the full size.
    const float room = width - 2 * (16 * scale + padX) - glyph - gap;
    if (size.x > room && room > 0) {
        px *= room / size.x;
        // Measured again because the pill's width and the text's height below come from this size.
        size = faces.extraBold->CalcTextSizeA(px, FLT_MAX, 0, text.c_str());
    }
    const float pillW = padX * 2 + glyph + gap + size.x;
    const float pillH = std::max(size.y, glyph) + padY * 2;
    const float x0 = (width - pillW) / 2;
    const float y0 = height - 40 * scale - pillH + (1 - ease) * 24 * scale;
    // The shadow goes first, a little lower, so that the pill covers all but its bottom edge.
    dl.AddRectFilled({x0, y0 + 4 * scale}, {x0 + pillW, y0 + pillH + 4 * scale},
                     Rgba(0.08f, 0.04f, 0.16f, 0.35f * alpha), pillH / 2);
    dl.AddRectFilled({x0, y0}, {x0 + pillW, y0 + pillH}, Rgba(0.12f, 0.07f, 0.22f, 0.82f * alpha),
                     pillH / 2);
    PaintGlyph(dl, kind, {x0 + padX + glyph / 2, y0 + pillH / 2}, glyph, alpha);
    const float tx = x0 + padX + glyph + gap;
    const float ty = y0 + (pillH - size.y) / 2;
    DrawOutlinedText(dl, faces.extraBold, px, {tx, ty}, Rgba(1, 1, 1, alpha),
                     Rgba(0.21f, 0.13f, 0.31f, alpha), 2 * scale, text.c_str(),
                     text.c_str() + text.size());
}

Toast::Toast() = default;
// Defined here, where GlSurface is complete; the header only declares it, and the unique_ptr needs
// the full type to delete it.
Toast::~Toast() = default;

// Resetting the age replays the slide. An empty text shows nothing, since Draw takes it to mean
// that no toast is up.
void Toast::Show(std::string text, ToastKind kind) {
    text_ = std::move(text);
    kind_ = kind;
    age_ = 0;
}

std::optional<std::string> Toast::Draw(int width, int height, double dt) {
    if (text_.empty()) return std::nullopt;
    std::optional<std::string> problem;
    // Entered once: afterwards either the surface exists or the failure flag is set. If both the
    // fonts and the surface fail, the surface's reason replaces the fonts'.
    if (!surface_ && !surfaceFailed_) {
        if (auto e = canvas_.LoadFonts(DefaultFontDir())) problem = *e;
        std::string error;
        surface_ = GlSurface::AdoptCurrent(width, height, canvas_.Context(), error);
        if (!surface_) {
            surfaceFailed_ = true;
            problem = "cannot draw messages over the game: " + error;
        }
    }
    if (surface_) {
        surface_->Resize(width, height);
        surface_->NewFrame();
        canvas_.BeginFrame(static_cast<float>(width), static_cast<float>(height));
        PaintToast(canvas_.List(), canvas_.Faces(), static_cast<float>(width),
                   static_cast<float>(height), text_, kind_, age_, kLife);
        surface_->Render(canvas_.EndFrame(), Color::Clear());
    }
    // Runs without a surface too, so an unseen toast still expires and Showing turns false.
    age_ += dt;
    if (age_ >= kLife) text_.clear();
    return problem;
}

}  // namespace vorla
