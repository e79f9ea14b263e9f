#pragma once
// A scrolling grid: its active children are placed in cells in reading order, whatever their
// own rects say, and a vertical drag scrolls them. The grid clips what leaves it.
#include "core/component.h"
#include "core/fields.h"
#include "core/math.h"

namespace vorla {

class ScrollGrid : public Component {
public:
    Vec2 cellSize{150, 180};
    Vec2 spacing{12, 12};
    // Room left free at the top-left (and mirrored at the bottom-right) of the content.
    Vec2 padding{12, 12};
    // Cells per row; 0 fits as many as the width allows.
    int columns = 0;
    // The same on a landscape canvas; below 0, as `columns`.
    int wideColumns = -1;
    // How far the content is scrolled up, in reference units; the host keeps it in range.
    float scroll = 0;

    static void Describe(Fields<ScrollGrid>& f) {
        f.Add("cellSize", &ScrollGrid::cellSize);
        f.Add("spacing", &ScrollGrid::spacing);
        f.Add("padding", &ScrollGrid::padding);
        f.Add("columns", &ScrollGrid::columns);
        f.Add("wideColumns", &ScrollGrid::wideColumns);
        f.Add("scroll", &ScrollGrid::scroll);
    }
};

}  // namespace vorla
