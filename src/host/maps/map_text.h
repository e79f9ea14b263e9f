#pragma once
// Level maps as text: a header of the level's settings, then a grid of characters, one per
// cell (docs/maps.md), both read through the legend. Parsing checks the shape of the file;
// MapProblems checks the rules a playable map must keep that the text alone can show.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/maps/map_legend.h"

namespace vorla {

// The header's values by key, each key of the legend with its default unless the map sets it.
struct MapSettings {
    std::map<std::string, double, std::less<>> values;
    float cell = 2;  // world units per character
    double Value(std::string_view key) const;
};

struct MapPlace {
    int column = 0;
    int row = 0;
    int line = 0;  // line of the file, for error lines
};

struct MapText {
    std::string file;
    std::shared_ptr<const MapLegend> legend;
    MapSettings settings;
    int gridLine = 0;               // file line of the grid's first row
    std::vector<std::string> rows;  // all padded with Outside to the same width
    int Width() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
    int Height() const { return static_cast<int>(rows.size()); }
    char At(int column, int row) const;
    // Every cell holding one of `chars`, in reading order.
    std::vector<MapPlace> Find(std::string_view chars) const;
    // Each teleport character marks the two pads of one pair.
    std::vector<std::pair<MapPlace, MapPlace>> TeleportPairs() const;
};

inline constexpr int kMapMaxSize = 64;

// Parses a map; on error returns "file:line: reason".
std::optional<std::string> ParseMapText(const std::string& file, const std::string& text,
                                        std::shared_ptr<const MapLegend> legend, MapText& out);

// What the rules of a playable map find wrong, as "file:line: reason", in file order: the
// legend's counted cells exactly once, teleports in pairs, header values within the cells
// they count, a closed outer wall.
std::vector<std::string> MapProblems(const MapText& map);

// The world position of a cell's centre (x to the right, z up the page, y up).
struct MapWorld {
    float x = 0;
    float z = 0;
};
MapWorld CellCentre(const MapText& map, int column, int row);

}  // namespace vorla
