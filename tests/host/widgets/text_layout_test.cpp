// Line breaking and best fit measure with the real face, which needs no GL.
#include <gtest/gtest.h>

#include <string>

#include "host/widgets/imgui_canvas.h"
#include "host/widgets/widget_painter.h"

namespace vorla {
namespace {

struct Face {
    ImGuiCanvas canvas;
    // LoadFonts answers with something that tests false on success. The check is an EXPECT because
    // gtest's ASSERT macros return, which a constructor cannot do.
    Face() { EXPECT_FALSE(canvas.LoadFonts(DefaultFontDir())); }
    ImFont* Bold() const { return canvas.Faces().extraBold; }
};

std::string Line(const TextBlock& b, int i) {
    return std::string(b.lines[i].begin, b.lines[i].end);
}

TEST(TextLayout, BreaksAtLineBreaksAndAtTheWidthWhenWrapping) {
    Face f;
    TextBlock b;
    LayoutText(f.Bold(), 40, "TIME TO HIDE 4", {2000, 100}, false, false, b);
    ASSERT_EQ(b.count, 1);
    // The natural width comes from an unwrapped layout, so the wrapping width of 0.6 times it
    // follows the font's own metrics instead of a fixed number of pixels.
    const float oneLine = b.lines[0].width;

    LayoutText(f.Bold(), 40, "TIME TO HIDE 4", {oneLine * 0.6f, 400}, true, false, b);
    ASSERT_EQ(b.count, 2);
    EXPECT_EQ(Line(b, 0), "TIME TO");
    EXPECT_EQ(Line(b, 1), "HIDE 4") << "the space at the break is not carried over";
    for (int i = 0; i < b.count; ++i)
        EXPECT_LE(b.lines[i].width, oneLine * 0.6f);

    LayoutText(f.Bold(), 40, "RATE US\nfive stars", {2000, 400}, false, false, b);
    ASSERT_EQ(b.count, 2);
    EXPECT_EQ(Line(b, 1), "five stars");
    // Each line is as tall as the font size, so two lines at 40 make 80.
    EXPECT_FLOAT_EQ(b.height, 80);

    // A word longer than the rect still shows, one line at least a letter long.
    LayoutText(f.Bold(), 40, "GOLD", {5, 400}, true, false, b);
    EXPECT_GE(b.count, 1);
    EXPECT_NE(b.lines[0].begin, b.lines[0].end);
}

TEST(TextLayout, BestFitShrinksUntilTheTextFits) {
    Face f;
    TextBlock b;
    LayoutText(f.Bold(), 40, "1250", {2000, 100}, false, false, b);
    const float natural = b.lines[0].width;

    LayoutText(f.Bold(), 40, "1250", {natural / 2, 100}, false, true, b);
    EXPECT_LT(b.sizePx, 40);
    // Half a pixel of slack is left for the fitted size landing just past the rect.
    EXPECT_LE(b.lines[0].width, natural / 2 + 0.5f);

    LayoutText(f.Bold(), 40, "1250", {natural * 2, 100}, false, true, b);
    EXPECT_FLOAT_EQ(b.sizePx, 40) << "text that fits keeps its size";

    // One pixel can never hold four digits, so shrinking stops at the floor of 40 / 3, about
    // 13.33, and the text overflows.
    LayoutText(f.Bold(), 40, "1250", {1, 100}, false, true, b);
    EXPECT_NEAR(b.sizePx, 40.0f / 3, 0.01f) << "never below a third of the size";
}

}  // namespace
}  // namespace vorla
