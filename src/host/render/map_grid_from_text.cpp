#include "host/render/map_grid_from_text.h"

#include "host/maps/map_loader.h"

namespace vorla::render {

MapGrid GridFromMap(const MapText& map) {
    MapGrid g;
    g.columns = map.Width();
    g.rows = map.Height();
    g.cell = map.settings.cell;
    // Drawn lower than they collide: the camera looks down over them into the next lane.
    g.wallHeight = kMapWallHeight * 0.55f;
    g.crateHeight = kMapObstacleHeight * 1.1f;
    g.cells.reserve(static_cast<size_t>(g.columns) * static_cast<size_t>(g.rows));
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            const char ch = map.At(c, r);
            g.cells.push_back(ch == '#'   ? Cell::Wall
                              : ch == 'o' ? Cell::Crate
                              : ch == ' ' ? Cell::Outside
                                          : Cell::Floor);
        }
    }
    return g;
}

}  // namespace vorla::render
