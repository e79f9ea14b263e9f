#pragma once
// The static world of a map as the renderer sees it: which cells are floor, wall or crate.
// The grid is centred on the origin with its first row at the far (+z) edge, as maps are
// drawn, and the floor's top at y = 0. From it the renderer builds the instanced walls and
// crates and bakes the floor's shade once, at load.
#include <cstdint>
#include <vector>

#include "core/math.h"

namespace vorla::render {

enum class Cell : uint8_t { Outside, Floor, Wall, Crate };

struct MapGrid {
    int columns = 0;
    int rows = 0;
    float cell = 1;
    float wallHeight = 3;
    float crateHeight = 1;
    std::vector<Cell> cells;  // row-major, columns * rows

    Cell At(int column, int row) const {
        if (column < 0 || row < 0 || column >= columns || row >= rows) return Cell::Outside;
        return cells[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                     static_cast<size_t>(column)];
    }
    Vec3 CellCentre(int column, int row) const {
        return {(static_cast<float>(column) + 0.5f) * cell - static_cast<float>(columns) * cell / 2,
                0, static_cast<float>(rows) * cell / 2 - (static_cast<float>(row) + 0.5f) * cell};
    }
    float HalfWidth() const { return static_cast<float>(columns) * cell / 2; }
    float HalfDepth() const { return static_cast<float>(rows) * cell / 2; }
};

// The floor's light, one byte a texel (255 full light), `perCell` texels along each cell:
// contact shade at the foot of walls and crates plus the sun's shadow they cast. Row 0 of
// the result is the far (+z) edge, like the grid.
struct FloorShade {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> texels;
};
FloorShade BakeFloorShade(const MapGrid& grid, Vec3 towardSun, int perCell = 8);

}  // namespace vorla::render
