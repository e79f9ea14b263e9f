#pragma once
// Turns a map's text into its scene and its navigation mesh. Each map becomes the scene
// named after its file ("Map 3.map" plays as "Map 3"): solid cells as boxes, the floor,
// pickups and teleport pads as triggers, spawn points, decoration and the level's object,
// each with the names, tags, layers and components its legend gives. Component types the
// registry does not know are left out, the objects stay.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/registry.h"
#include "host/maps/map_text.h"
#include "host/nav/nav_builder.h"
#include "host/scene/content.h"

namespace vorla {

class DetourNavigation;
class Runtime;

// How tall the solid cells stand, in world units; the floor's top is at y = 0.
inline constexpr float kMapWallHeight = 3.0f;
inline constexpr float kMapObstacleHeight = 1.0f;
// The navigation mesh is built over the whole map, so its world size is bounded too.
inline constexpr float kMapMaxWorldSize = 128.0f;
// "file:line: reason" when the map is larger than that, else nothing.
std::optional<std::string> MapWorldSizeProblem(const MapText& map);

// A block of cells: column and row of its first cell, its size in cells.
struct CellRect {
    int column = 0;
    int row = 0;
    int width = 0;
    int height = 0;
};

// The cells holding one of `chars`, merged greedily into rectangles, so that a wall drawn as a
// long run of '#' becomes one box.
std::vector<CellRect> MergeCells(const MapText& map, std::string_view chars);

// Floor boxes under every open cell of the map, solid cells as obstacles, floors of a named
// area as that area.
NavBuildInput MapNavInput(const MapText& map);

// The scene of a map. Fails with "file:line: reason" when the content settings lack a layer
// or tag the map needs.
std::optional<std::string> MapBlueprint(const MapText& map, const std::string& sceneName,
                                        const ComponentRegistry& registry,
                                        const ContentSettings& settings, Blueprint& out);

struct MapLevel {
    MapText text;
    Blueprint blueprint;
    NavBuildInput navInput;
    std::vector<unsigned char> navMeshData;  // built when the map first loads, then kept
    uint64_t navMeshKey = 0;                 // its name, given when it is built
};

// The *.map files of a folder, "Map 2" before "Map 10".
std::vector<std::filesystem::path> MapFiles(const std::filesystem::path& dir);
// The maps folder a run uses: the one asked for, else the assets' own.
inline std::filesystem::path MapsFolder(const std::filesystem::path& asked,
                                        const std::filesystem::path& assetsDir) {
    return asked.empty() ? assetsDir / "maps" : asked;
}

class MapLibrary {
public:
    // Reads every map of the folder; stops at the first bad one with "file:line: reason".
    std::optional<std::string> LoadDirectory(const std::filesystem::path& dir,
                                             const std::shared_ptr<const MapLegend>& legend,
                                             const ComponentRegistry& registry,
                                             const ContentSettings& settings);
    // One map from text: parsed, held to the rules of a playable map, made into its scene.
    std::optional<std::string> Add(const std::string& sceneName, const std::string& file,
                                   const std::string& text,
                                   const std::shared_ptr<const MapLegend>& legend,
                                   const ComponentRegistry& registry,
                                   const ContentSettings& settings);
    // Publishes every map as a scene. A map may not take the name of a scene file.
    std::optional<std::string> AddScenesTo(ContentLibrary& content) const;

    const MapLevel* Find(std::string_view scene) const;
    // The map's mesh, built on the first call; null with *error when the build fails.
    const std::vector<unsigned char>* NavMeshData(std::string_view scene, std::string* error);
    int NavBuilds() const { return nav_builds_; }

private:
    std::map<std::string, MapLevel, std::less<>> levels_;
    int nav_builds_ = 0;
};

// Loads a map's mesh into the navigation service just before the map's objects are built,
// so the actors it spawns find the mesh at creation. A failing build is logged as an error
// and the map plays without a mesh.
void InstallMaps(Runtime& rt, MapLibrary& maps, DetourNavigation& navigation);

}  // namespace vorla
