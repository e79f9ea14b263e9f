#pragma once
// Level maps as text: a header of the level's settings, then a grid of characters, one per
// cell (docs/maps.md). Parsing checks the shape of the file; MapProblems checks the rules a
// playable map must keep that the text alone can show.
#include <optional>
#include <string>
#include <vector>

namespace vorla {

enum class MapCell : char {
    Outside = ' ',
    Floor = '.',
    Wall = '#',
    Obstacle = 'o',
    Decoration = '~',
    NotWalkable = '=',
    SeekControl = 'S',
    SeekBot = 'B',
    HideControl = 'P',
    HideBot = 'H',
    Coin = 'c',
    Key = 'k',
    BoosterSpeed = 'v',
    BoosterSpeedX2 = 'w',
    BoosterGhost = 'g',
    BoosterBox = 'b',
};

struct MapSettings {
    int ControlType = 0;  // 0 seek, 1 hide
    int TargetKill = 1;
    int LevelTime = 30;
    bool IsFixTime = false;
    bool IsClampBottom = false;
    float BottomZ = 0;
    float cell = 2;  // world units per character
};

struct MapPlace {
    int column = 0;
    int row = 0;
    int line = 0;  // line of the file, for error lines
};

struct MapText {
    std::string file;
    MapSettings settings;
    int gridLine = 0;               // file line of the grid's first row
    std::vector<std::string> rows;  // all padded with Outside to the same width
    int Width() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
    int Height() const { return static_cast<int>(rows.size()); }
    char At(int column, int row) const;
    // Every cell holding one of `chars`, in reading order.
    std::vector<MapPlace> Find(std::string_view chars) const;
    // Teleport pads are digits 1 to 9, each used by exactly two cells.
    std::vector<std::pair<MapPlace, MapPlace>> TeleportPairs() const;
};

inline constexpr int kMapMaxSize = 64;
inline constexpr std::string_view kSpawnCells = "SBPH";
inline constexpr std::string_view kPickupCells = "ckvwgb";
// What stands on the floor: spawns, pickups and teleport pads.
inline constexpr std::string_view kPlacedCells = "SBPHckvwgb123456789";
// Every cell one can walk on: the floors and what stands on them.
inline constexpr std::string_view kOpenCells = ".o~=SBPHckvwgb123456789";

// Parses a map; on error returns "file:line: reason".
std::optional<std::string> ParseMapText(const std::string& file, const std::string& text,
                                        MapText& out);

// What the rules of a playable map find wrong, as "file:line: reason", in file order:
// exactly one SeekControl and one HideControl point, at least one seeker point, teleports in
// pairs, TargetKill from 1 to the hiders a seek match has, a closed outer wall.
std::vector<std::string> MapProblems(const MapText& map);

// The world position of a cell's centre (x to the right, z up the page, y up).
struct MapWorld {
    float x = 0;
    float z = 0;
};
MapWorld CellCentre(const MapText& map, int column, int row);

}  // namespace vorla
