#pragma once
// The game's sprites, drawn as vector shapes so that they are sharp at any size and need no
// art files: icons for gold, keys, videos, locks, gifts, settings, stars, hiders, boosters
// and shop tabs, and the chunky panels and buttons the screens are made of. All share one
// look: bright fills, a dark ink border, a soft highlight.
#include <memory>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "core/math.h"
#include "host/widgets/layout.h"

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

// How far the `button` sprite's face stands above its lip, in pixels; a pressed button's
// contents sink by as much.
float ButtonLip(const Box& box, float pixelsPerUnit);

// Draws the named sprite filling `box` (pixels); an unknown name draws nothing and returns
// false.
bool DrawSprite(ImDrawList& dl, std::string_view name, const Box& box, const SpriteLook& look);

// Icons drawn once per pixel size and then copied, tinted and moved, into later frames: an
// icon is dozens of curves with soft edges, and the HUD shows the same ones every frame.
// Forget() after the font atlas changed, since the shapes sample its white pixel.
class IconCache {
public:
    // Draws the icon like DrawSprite; false for a name that is not an icon.
    bool Draw(ImDrawList& dl, std::string_view name, const Box& box, Color tint);
    void Forget() { entries_.clear(); }
    size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        std::string_view name;  // one of the icon names, which live for the program
        int side = 0;           // quarter pixels
        std::vector<ImDrawVert> vertices;
        std::vector<ImDrawIdx> indices;
    };
    std::vector<Entry> entries_;
    std::unique_ptr<ImDrawList> scratch_;
};

// A flat rounded rect, the sprite of an image with no sprite name.
void DrawPanel(ImDrawList& dl, const Box& box, Color color, float roundingPx);

}  // namespace vorla
