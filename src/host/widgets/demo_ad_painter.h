#pragma once
// Draws the demo ads of DemoAds over everything else, in the screens' own look: the card and
// button sprites, the chunky outlined face, the vector icons. Nothing comes from outside;
// every ad says plainly that it is a demo.
#include "host/widgets/demo_ads.h"
#include "host/widgets/imgui_canvas.h"

struct ImDrawList;

namespace vorla {

// `pixelScale` turns the layout's window pixels into the draw list's (a high-density
// display draws more pixels than pointers report).
void PaintDemoAds(const DemoAdView& view, ImDrawList& dl, const FontFaces& faces,
                  float pixelScale = 1);

}  // namespace vorla
