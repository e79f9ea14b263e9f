#pragma once
// The renderer's grid of a level map: its walls and crates where the map has them.
#include "host/maps/map_text.h"
#include "host/render/map_grid.h"

namespace vorla::render {

MapGrid GridFromMap(const MapText& map);

}  // namespace vorla::render
