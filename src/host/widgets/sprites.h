#pragma once
// The game's sprites, drawn as vector shapes so that they are sharp at any size and need no
// art files: icons for gold, keys, videos, locks, gifts, settings, stars, hiders, boosters
// and shop tabs, and the chunky panels and buttons the screens are made of. All share one
// look: bright fills, a dark ink border, a soft highlight.
#include <string_view>
#include <vector>

#include "core/math.h"
#include "host/widgets/layout.h"

struct ImDrawList;

namespace vorla {

// Names of the icons, in the order of the demo sheet.
const std::vector<std::string_view>& IconNames();
bool IsSprite(std::string_view name);

struct SpriteLook {
    Color tint = Color::White();
    bool pressed = false;  // buttons sink onto their lip
    float pixelsPerUnit = 1;
    float rounding = 0;  // panels: corner radius in reference units
};

// Draws the named sprite filling `box` (pixels); an unknown name draws nothing and returns
// false.
bool DrawSprite(ImDrawList& dl, std::string_view name, const Box& box, const SpriteLook& look);

// A flat rounded rect, the sprite of an image with no sprite name.
void DrawPanel(ImDrawList& dl, const Box& box, Color color, float roundingPx);

}  // namespace vorla
