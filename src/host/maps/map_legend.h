#pragma once
// What each character of a map stands for, and which header keys a map may set: content, read
// from the assets (docs/maps.md), so that the loader knows shapes and layers but no game
// component. The host gives each kind of cell its geometry; the legend names the objects,
// tags, layers, components and field values that go with it.
#include <array>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorla {

enum class CellKind { Outside, Floor, Solid, Decoration, Spawn, Pickup, Teleport };

// Number fields one component of a placed object gets, in the legend's order.
struct LegendComponent {
    std::string type;
    std::vector<std::pair<std::string, double>> numbers;
};

struct LegendCell {
    char symbol = ' ';
    CellKind kind = CellKind::Outside;
    std::string name;    // objects are "NAME N", teleport pads "NAME 1A"
    std::string suffix;  // appended after the number: "NAME 3 SUFFIX"
    std::string tag;
    std::string layer;
    float height = 0;       // solid blocks
    bool encloses = false;  // a solid that closes the map: nothing to walk on under it
    std::string navArea;    // floor of a named navigation area
    std::string title;      // how a problem line names the cell
    bool exactlyOne = false;
    std::vector<LegendComponent> components;
    std::string linkComponent;  // teleports: the component and field that point at the other pad
    std::string linkField;
    // How the object looks where a renderer draws it; no mesh, no look.
    std::string lookMesh;
    std::string lookMaterial;
    std::string lookMotion;
    float lookShadow = 0;
};

enum class LegendKeyType { Int, Number, Bool, Choice };

struct LegendKey {
    std::string name;  // also the field of the level's component it sets
    LegendKeyType type = LegendKeyType::Int;
    double defaultValue = 0;
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    std::vector<std::pair<std::string, double>> choices;
    // A rule of a playable map: from `atLeast` to the number of cells of `atMostCellsOf`.
    std::optional<double> atLeast;
    std::string atMostCellsOf;
    std::string cellsAre;
};

struct MapLegend {
    std::string file;
    std::string floorLayer;
    std::vector<LegendCell> cells;  // in the legend's order
    std::string levelObject;
    std::string levelComponent;
    std::vector<LegendKey> keys;
    char reachableFrom = '\0';

    // Null for a character the legend does not know; ' ' is always outside.
    const LegendCell* Cell(char symbol) const;
    // The characters of the cells of a kind, in the legend's order.
    std::string Symbols(CellKind kind) const;
    // Every character that has floor under it.
    std::string Grounded() const;
    // Where one can stand: the floors and what stands on them, all but the enclosing solids.
    std::string Open() const;
    // What stands on the floor: spawns, pickups and teleport pads.
    std::string Placed() const;
    const LegendKey* Key(std::string_view name) const;

    std::array<short, 256> index{};  // symbol -> 1 + position in cells, 0 for none
};

// The legend of an assets folder.
inline std::filesystem::path MapLegendFile(const std::filesystem::path& assetsDir) {
    return assetsDir / "maps" / "legend.json";
}

// Reads a legend; a bad one comes back as "file: where: reason".
std::optional<std::string> ParseMapLegend(const std::string& file, const std::string& text,
                                          MapLegend& out);
std::optional<std::string> LoadMapLegend(const std::filesystem::path& path, MapLegend& out);

}  // namespace vorla
