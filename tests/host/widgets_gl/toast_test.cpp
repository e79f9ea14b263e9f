// The toast over the game: drawn where the player looks for it, and gone when its time is up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/widgets/gl_surface.h"
#include "host/widgets/imgui_canvas.h"
#include "host/widgets/toast.h"

namespace vorla {
namespace {

constexpr Color kSky{0.5f, 0.78f, 0.98f, 1};

// Paints one toast per Draw over a plain sky and reads the window back. The surface is created
// from the canvas's ImGui context, so it is declared after the canvas and is destroyed before it.
struct ToastShot {
    ImGuiCanvas canvas;
    std::unique_ptr<GlSurface> surface;
    std::vector<uint8_t> pixels;
    int w = 540, h = 960;

    ToastShot() {
        EXPECT_FALSE(canvas.LoadFonts(DefaultFontDir()));
        std::string error;
        surface = GlSurface::OpenOffscreen(w, h, canvas.Context(), error);
        EXPECT_NE(surface, nullptr) << error;
    }
    void Draw(const std::string& text, ToastKind kind, double age) {
        ASSERT_NE(surface, nullptr);
        surface->NewFrame();
        canvas.BeginFrame(static_cast<float>(w), static_cast<float>(h));
        PaintToast(canvas.List(), canvas.Faces(), static_cast<float>(w), static_cast<float>(h),
                   text, kind, age, Toast::kLife);
        surface->Render(canvas.EndFrame(), kSky);
        surface->ReadPixels(pixels);
    }
    // Rows of the window where anything but the sky was drawn.
    std::pair<int, int> DrawnRows() const {
        int first = -1, last = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
                // kSky in bytes is 128, 199 and 250. A pixel counts as drawn when its three
                // channel differences add up to more than 12, which lets rounding pass.
                if (std::abs(p[0] - 128) + std::abs(p[1] - 199) + std::abs(p[2] - 250) > 12) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
            }
        }
        // Both rows stay -1 when the whole window is sky.
        return {first, last};
    }
};

TEST(Toast, ShowsNearTheBottomAndLeavesWhenItsTimeIsUp) {
    ToastShot shot;
    shot.Draw("Saved screenshot Vorla 2026-12-24 21-05-09.png", ToastKind::Done, 1.0);
    const auto [top, bottom] = shot.DrawnRows();
    // With a height of 960 the toast has to start below row 720 and end above row 940.
    EXPECT_GT(top, shot.h * 3 / 4);
    EXPECT_LT(bottom, shot.h - 20);
    EXPECT_GT(bottom - top, 30);

    // The life span excludes its end: at exactly kLife the toast is already gone, and a negative
    // age shows nothing either.
    for (double age : {-0.1, Toast::kLife, Toast::kLife + 1}) {
        shot.Draw("Saved screenshot", ToastKind::Done, age);
        EXPECT_EQ(shot.DrawnRows().first, -1) << age;
    }
}

TEST(Toast, ALongNameStaysInsideTheWindow) {
    ToastShot shot;
    shot.Draw("Cannot save the screenshot in " + std::string(120, 'x'), ToastKind::Failed, 1.0);
    for (int y = 0; y < shot.h; ++y) {
        // The two outermost columns on each side have to stay sky from top to bottom. Blue alone
        // is compared, against the sky's 250.
        for (int x : {0, 1, shot.w - 2, shot.w - 1}) {
            const uint8_t* p = &shot.pixels[(static_cast<size_t>(y) * shot.w + x) * 4];
            ASSERT_NEAR(p[2], 250, 12) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace vorla
