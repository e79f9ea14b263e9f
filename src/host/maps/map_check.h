#pragma once
// The whole check of a map, as `vorla maps check` runs it: the rules the text shows, the size
// the navigation mesh can be built over, and what only the mesh shows: every spawn point,
// pickup and teleport pad stands on it and can be walked to from the legend's starting cell.
#include <string>
#include <vector>

#include "host/maps/map_text.h"

namespace vorla {

// Every problem as "file:line: reason", in file order; empty for a playable map.
std::vector<std::string> CheckMap(const MapText& map);

}  // namespace vorla
