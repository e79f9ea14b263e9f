// The demo ads drawn into a draw list, with no GL: every kind of ad at every stage paints
// something and survives windows of any shape, down to a sliver of a window.
#include "host/widgets/demo_ad_painter.h"

#include <gtest/gtest.h>

#include "host/widgets/widget_drawer.h"
#include "host/widgets/widget_layer.h"

namespace vorla {
namespace {

struct Nowhere final : AdOutcomes {
    void Post(AdResult, double) override {}
};

TEST(DemoAdPainter, EveryAdPaintsInAnyWindow) {
    ImGuiWidgetDrawer drawer;
    drawer.LoadFonts(DefaultFontDir());
    WidgetLayer nothing([](std::vector<SceneObject*>&) {});
    for (const Vec2 window : {Vec2{540, 960}, Vec2{960, 540}, Vec2{2400, 300}, Vec2{1, 1}}) {
        for (const AdKind kind :
             {AdKind::Banner, AdKind::Interstitial, AdKind::AppOpen, AdKind::Rewarded}) {
            for (const double seconds : {0.0, 2.5, 4.99}) {
                SCOPED_TRACE(std::string(AdKindName(kind)) + " at " + std::to_string(seconds) +
                             " in " + std::to_string(window.x) + "x" + std::to_string(window.y));
                double now = 0;
                Nowhere nowhere;
                DemoAds ads(ReadyAdSettings{}, [&now] { return now; });
                ads.Bind(nowhere);
                ads.SetWindow(window);
                ads.SetBannerVisible(true);
                if (kind != AdKind::Banner) ads.Show(kind, 1);
                now = seconds;
                const DemoAdView view = ads.Layout();
                drawer.overlay = [&view](ImDrawList& dl, const FontFaces& faces) {
                    PaintDemoAds(view, dl, faces);
                };
                nothing.SetWindow(window);
                drawer.Draw(nothing.Refresh());
                EXPECT_GT(drawer.LastVertexCount(), 100);
            }
        }
    }
}

}  // namespace
}  // namespace vorla
