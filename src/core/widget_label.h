#pragma once
// Text on a widget rect. The size is in reference units like the rect; alignment places the
// text inside the rect, (0, 0) top left to (1, 1) bottom right. A non-zero outline draws
// the chunky bordered look of gold, timers and levels.
#include <string>

#include "core/component.h"
#include "core/fields.h"
#include "core/math.h"

namespace vorla {

class Label : public Component {
public:
    std::string text;
    // A face of the game's font: "" or "ExtraBold" (chunky, the default), "Medium"
    // (running text).
    std::string font;
    float fontSize = 32;
    Color color = Color::White();
    Vec2 alignment{0.5f, 0.5f};
    Color outlineColor{0.16f, 0.12f, 0.26f, 1};
    // Reference units; 0 draws no outline.
    float outlineWidth = 0;
    // Breaks lines at the rect's width (a line break in the text always breaks).
    bool wrap = false;
    // Shrinks the text until it fits the rect, for values that grow (gold) and texts of
    // changing length in a fixed button.
    bool bestFit = false;

    static void Describe(Fields<Label>& f) {
        f.Add("text", &Label::text);
        f.Add("font", &Label::font);
        f.Add("fontSize", &Label::fontSize);
        f.Add("color", &Label::color);
        f.Add("alignment", &Label::alignment);
        f.Add("outlineColor", &Label::outlineColor);
        f.Add("outlineWidth", &Label::outlineWidth);
        f.Add("wrap", &Label::wrap);
        f.Add("bestFit", &Label::bestFit);
    }
};

}  // namespace vorla
