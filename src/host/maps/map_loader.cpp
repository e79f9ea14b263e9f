/*
 * Turns the text of a map into what the host needs to run it as a scene: a blueprint of placed
 * objects, and the boxes a navigation mesh is built from. MapLibrary::Add is the path each map
 * takes: parse, check the rules and the world size, build the blueprint, gather the navigation
 * input, store. The legend decides names, tags, layers and components, while the geometry comes
 * from merged rectangles of cells. The mesh itself is built on the first request for a scene and
 * kept with its level, and InstallMaps makes that request from a hook that runs before a scene is
 * built.
 */
#include "host/maps/map_loader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "host/nav/detour_navigation.h"
#include "host/scene/content.h"
#include "host/scene/runtime.h"

namespace vorla {

namespace fs = std::filesystem;

namespace {

// Sets a field only where the registered type has it with a kind a number can fill, so that
// a component still being written, or one that names a field differently, loses the value
// and not the map.
void SetNumber(ComponentBlueprint& c, const std::string& owner, std::string_view name,
               double number) {
    const FieldInfo* f = c.entry->Field(name);
    if (f == nullptr || f->array) return;
    FieldBlueprint fb;
    fb.info = f;
    // Gives the field a readable place, object then component then field, such as
    // "Floor.BoxCollider.isTrigger".
    fb.where = owner + "." + c.entry->name + "." + std::string(name);
    if (f->kind == FieldKind::Float) {
        fb.values.emplace_back(number);
    } else if (f->kind == FieldKind::Int) {
        // An Int outside the field's declared range is dropped without a message, so the field
        // gets no value from the map.
        if (number < f->minValue || number > f->maxValue) return;
        fb.values.emplace_back(number);
    } else if (f->kind == FieldKind::Bool) {
        // Bool fields take any number other than 0 as true, which is how AddBox can pass isTrigger
        // as 1 or 0.
        fb.values.emplace_back(number != 0);
    } else {
        return;
    }
    c.fields.push_back(std::move(fb));
}

void SetVec3(ComponentBlueprint& c, const std::string& owner, std::string_view name, Vec3 v) {
    const FieldInfo* f = c.entry->Field(name);
    if (f == nullptr || f->array || f->kind != FieldKind::Vec3) return;
    c.fields.push_back({f, {RawValue(v)}, owner + "." + c.entry->name + "." + std::string(name)});
}

void SetText(ComponentBlueprint& c, const std::string& owner, std::string_view name,
             const std::string& text) {
    const FieldInfo* f = c.entry->Field(name);
    if (f == nullptr || f->array || f->kind != FieldKind::String) return;
    c.fields.push_back(
        {f, {RawValue(text)}, owner + "." + c.entry->name + "." + std::string(name)});
}

// The target is stored as a path and not looked up here, so a reference may name an object that is
// not built yet: the first pad of a pair points at the second before that one exists.
void SetReference(ComponentBlueprint& c, const std::string& owner, std::string_view name,
                  const std::string& path) {
    const FieldInfo* f = c.entry->Field(name);
    if (f == nullptr || f->array ||
        (f->kind != FieldKind::ComponentRef && f->kind != FieldKind::ObjectRef))
        return;
    c.fields.push_back(
        {f, {RawValue(ObjectPath{path})}, owner + "." + c.entry->name + "." + std::string(name)});
}

// A component of a registered type, or none when the registry does not know the type.
ComponentBlueprint* AddComponent(ObjectBlueprint& o, const ComponentRegistry& registry,
                                 std::string_view type);

// How a pickup or pad looks, for runs that draw: the renderer's mesh, material and motion.
void AddLook(ObjectBlueprint& o, const ComponentRegistry& registry, const LegendCell& kind) {
    if (kind.lookMesh.empty()) return;
    ComponentBlueprint* r = AddComponent(o, registry, "MeshRenderer");
    if (r == nullptr) return;
    SetText(*r, o.name, "Mesh", kind.lookMesh);
    SetText(*r, o.name, "Material", kind.lookMaterial);
    SetText(*r, o.name, "Motion", kind.lookMotion);
    SetNumber(*r, o.name, "BlobShadow", kind.lookShadow);
}

// A component of a registered type, or none when the registry does not know the type.
ComponentBlueprint* AddComponent(ObjectBlueprint& o, const ComponentRegistry& registry,
                                 std::string_view type) {
    const ComponentRegistry::Entry* entry = registry.Find(type);
    if (entry == nullptr) return nullptr;
    // Callers finish filling the returned component before they add another to the same object,
    // since growing the container may move its elements.
    o.components.push_back({entry, {}});
    return &o.components.back();
}

// The centre is an offset from the object. Walls pass zero because the object already stands in
// the middle of its block, while the floor object keeps its default position and passes world
// centres.
ComponentBlueprint* AddBox(ObjectBlueprint& o, const ComponentRegistry& registry, Vec3 center,
                           Vec3 size, bool trigger) {
    ComponentBlueprint* box = AddComponent(o, registry, "BoxCollider");
    if (box != nullptr) {
        SetNumber(*box, o.name, "isTrigger", trigger ? 1 : 0);
        SetVec3(*box, o.name, "center", center);
        SetVec3(*box, o.name, "size", size);
    }
    return box;
}

// The world centre of a block of cells, at height y.
Vec3 RectCentre(const MapText& map, const CellRect& r, float y) {
    // Averages the centres of the first and last cell, so it holds for odd and even sizes: columns
    // 2 to 4 give the centre of column 3, columns 2 to 3 give the edge between them.
    MapWorld first = CellCentre(map, r.column, r.row);
    MapWorld last = CellCentre(map, r.column + r.width - 1, r.row + r.height - 1);
    return {(first.x + last.x) / 2, y, (first.z + last.z) / 2};
}

// Full extents, as the box colliders take them; MapNavInput halves them for its own boxes.
Vec3 RectSize(const MapText& map, const CellRect& r, float height) {
    return {static_cast<float>(r.width) * map.settings.cell, height,
            static_cast<float>(r.height) * map.settings.cell};
}

Vec3 CellPosition(const MapText& map, const MapPlace& p, float y) {
    MapWorld w = CellCentre(map, p.column, p.row);
    return {w.x, y, w.z};
}

// "Map 2" before "Map 10": runs of digits compare by value.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie])))
                ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je])))
                ++je;
            // The digits are compared as text and never converted, so a run of any length cannot
            // overflow.
            std::string_view da = std::string_view(a).substr(i, ie - i);
            std::string_view db = std::string_view(b).substr(j, je - j);
            // Leading zeros are dropped but one digit stays, so "000" still compares as "0".
            while (da.size() > 1 && da[0] == '0')
                da.remove_prefix(1);
            while (db.size() > 1 && db[0] == '0')
                db.remove_prefix(1);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // order as text: "2" comes before "10" by length, "19" before "20" by its first digit.
            if (da.size() != db.size()) return da.size() < db.size();
            if (da != db) return da < db;
            // Each side skips its own run, as equal values may differ in length: "02" and "2".
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // At least one name is used up here, and the one with less left comes first: "Map" before "Map
    // 2". "Map 02" and "Map 2" both end with nothing left, so neither is less than the other.
    return a.size() - i < b.size() - j;
}

}  // namespace

// Covers each cell whose character is in chars with exactly one rectangle, greedily: as wide as
// possible, then as deep as that width allows. The rows "##." and "###" give a 2 x 2 block at
// column 0, row 0, then a single cell at column 2, row 1. The characters of a set are not told
// apart, so a caller that needs one rectangle per kind passes one symbol at a time.
std::vector<CellRect> MergeCells(const MapText& map, std::string_view chars) {
    const int w = map.Width();
    const int h = map.Height();
    std::vector<char> taken(static_cast<size_t>(w * h), 0);
    // Does not check the grid's edges itself; the loops below test them before they ask, which
    // keeps the index into taken in range.
    auto free = [&](int c, int r) {
        return chars.find(map.At(c, r)) != std::string_view::npos &&
               !taken[static_cast<size_t>(r * w + c)];
    };
    std::vector<CellRect> out;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            if (!free(c, r)) continue;
            int width = 1;
            while (c + width < w && free(c + width, r))
                ++width;
            int height = 1;
            // The width is fixed by now, so a further row joins only if it is free across all of
            // it.
            while (r + height < h) {
                bool whole = true;
                for (int x = c; x < c + width && whole; ++x)
                    whole = free(x, r + height);
                if (!whole) break;
                ++height;
            }
            // Marks the block before the scan goes on, or its lower rows would start rectangles of
            // their own and overlap it.
            for (int y = r; y < r + height; ++y)
                for (int x = c; x < c + width; ++x)
                    taken[static_cast<size_t>(y * w + x)] = 1;
            out.push_back({c, r, width, height});
        }
    }
    return out;
}

// Collects floor, obstacles and named areas as boxes given by centre and half extents. It only
// gathers them; the costly build waits for NavMeshData. The map must have its legend set.
NavBuildInput MapNavInput(const MapText& map) {
    const MapLegend& legend = *map.legend;
    NavBuildInput in;
    // The mesh needs floor only where someone may stand; floor under the walls only costs
    // Recast time on maze maps.
    for (const CellRect& r : MergeCells(map, legend.Open())) {
        // A box one unit high centred at -0.5 spans -1 to 0, so its top is the walking surface at
        // height 0.
        in.floorBoxes.push_back({RectCentre(map, r, -0.5f), RectSize(map, r, 1) * 0.5f, {}});
    }
    for (const LegendCell& cell : legend.cells) {
        if (cell.kind != CellKind::Solid) continue;
        // Merged one symbol at a time, because each solid has its own height. A height of 3 gives
        // a centre at 1.5 and a half extent of 1.5, so the block stands on the floor.
        for (const CellRect& r : MergeCells(map, std::string_view(&cell.symbol, 1))) {
            in.obstacles.push_back(
                {RectCentre(map, r, cell.height / 2), RectSize(map, r, cell.height) * 0.5f, {}});
        }
    }
    for (const LegendCell& cell : legend.cells) {
        if (cell.navArea.empty()) continue;
        for (const CellRect& r : MergeCells(map, std::string_view(&cell.symbol, 1))) {
            // The area box spans -0.5 to 0.5 in height, so the floor surface at 0 lies inside it.
            in.areas.push_back(
                {{RectCentre(map, r, 0), RectSize(map, r, 1) * 0.5f, {}}, cell.navArea});
        }
    }
    return in;
}

std::optional<std::string> MapBlueprint(const MapText& map, const std::string& sceneName,
                                        const ComponentRegistry& registry,
                                        const ContentSettings& settings, Blueprint& out) {
    const MapLegend& legend = *map.legend;
    auto settingsError = [&](const std::string& what) {
        return map.file + ":" + std::to_string(map.gridLine) + ": the content settings have no " +
               what + " (settings.json)";
    };
    // Every layer and tag the legend names must exist, whether this map uses the cell or not,
    // so that a map never fails for the cell it gains.
    std::vector<std::string> layerNames{legend.floorLayer};
    for (const LegendCell& c : legend.cells)
        layerNames.push_back(c.layer);
    std::map<std::string, int, std::less<>> layers;
    for (const std::string& name : layerNames) {
        // An empty name means no layer was asked for and ends up as layer 0; a repeated name is
        // looked up once.
        if (name.empty() || layers.count(name) != 0) continue;
        int index = settings.LayerIndex(name);
        if (index < 0) return settingsError("layer \"" + name + "\"");
        layers[name] = index;
    }
    // The names passed in below are the floor layer and the layers of legend cells, and the loop
    // above has entered each that is not empty, so the subscript finds an entry and does not
    // create one.
    auto layerOf = [&](const std::string& name) { return name.empty() ? 0 : layers[name]; };
    for (const LegendCell& c : legend.cells) {
        if (!c.tag.empty() &&
            std::find(settings.tags.begin(), settings.tags.end(), c.tag) == settings.tags.end())
            return settingsError("tag \"" + c.tag + "\"");
    }

    Blueprint bp;
    bp.name = sceneName;
    bp.file = map.file;
    const float cell = map.settings.cell;
    // Builds what objects of any cell kind share. The legend's components come first, and callers
    // add colliders, links and looks after them. A component type the registry does not know is
    // left out along with its numbers.
    auto placed = [&](const LegendCell& kind, const std::string& name, Vec3 position) {
        ObjectBlueprint o;
        o.name = name;
        if (!kind.tag.empty()) o.tag = kind.tag;
        o.layer = layerOf(kind.layer);
        o.position = position;
        for (const LegendComponent& lc : kind.components) {
            if (ComponentBlueprint* c = AddComponent(o, registry, lc.type)) {
                for (const auto& [field, value] : lc.numbers)
                    SetNumber(*c, o.name, field, value);
            }
        }
        return o;
    };
    auto numbered = [](const LegendCell& kind, int n) {
        std::string name = kind.name + " " + std::to_string(n);
        return kind.suffix.empty() ? name : name + " " + kind.suffix;
    };

    // One object carries all the floor boxes, in contrast to the solids, which get an object for
    // each block.
    ObjectBlueprint floor;
    floor.name = "Floor";
    floor.layer = layerOf(legend.floorLayer);
    // Grounded also takes in cells the navigation floor leaves out: MapNavInput uses Open, which
    // skips the enclosing solids.
    for (const CellRect& r : MergeCells(map, legend.Grounded()))
        AddBox(floor, registry, RectCentre(map, r, -0.5f), RectSize(map, r, 1), false);
    bp.roots.push_back(std::move(floor));

    // Runs of one solid cell are merged into one box: a wall drawn as a long run of '#' is one.
    for (const LegendCell& kind : legend.cells) {
        if (kind.kind != CellKind::Solid) continue;
        // Solids are numbered afresh for each legend cell, while spawns, pickups and decorations
        // each share one count across all cells of their kind.
        int n = 0;
        for (const CellRect& r : MergeCells(map, std::string_view(&kind.symbol, 1))) {
            ObjectBlueprint o =
                placed(kind, numbered(kind, ++n), RectCentre(map, r, kind.height / 2));
            AddBox(o, registry, {}, RectSize(map, r, kind.height), false);
            bp.roots.push_back(std::move(o));
        }
    }

    // Spawn points in reading order: the level finds them in the order the host lists them.
    int spawns = 0;
    for (const MapPlace& p : map.Find(legend.Symbols(CellKind::Spawn))) {
        // The search used the legend's own symbols, so the character at a found place has a legend
        // cell and the pointer can be followed.
        const LegendCell& kind = *legend.Cell(map.At(p.column, p.row));
        bp.roots.push_back(placed(kind, numbered(kind, ++spawns), CellPosition(map, p, 0)));
    }

    int pickups = 0;
    for (const MapPlace& p : map.Find(legend.Symbols(CellKind::Pickup))) {
        const LegendCell& kind = *legend.Cell(map.At(p.column, p.row));
        // Pickups float half a unit above the floor, and their trigger sphere has a radius of a
        // quarter cell: 0.5 for a cell size of 2.
        ObjectBlueprint o = placed(kind, numbered(kind, ++pickups), CellPosition(map, p, 0.5f));
        if (ComponentBlueprint* s = AddComponent(o, registry, "SphereCollider")) {
            SetNumber(*s, o.name, "isTrigger", 1);
            SetNumber(*s, o.name, "radius", cell * 0.25f);
        }
        AddLook(o, registry, kind);
        bp.roots.push_back(std::move(o));
    }

    for (const auto& [a, b] : map.TeleportPairs()) {
        const char digit = map.At(a.column, a.row);
        const LegendCell& kind = *legend.Cell(digit);
        // Both pads of a pair show the same character, so the letter tells them apart: '1' gives
        // names ending in "1A" and "1B". The links below rely on these exact names.
        const std::string names[2] = {kind.name + " " + digit + "A", kind.name + " " + digit + "B"};
        const MapPlace ends[2] = {a, b};
        for (int i = 0; i < 2; ++i) {
            ObjectBlueprint o = placed(kind, names[i], CellPosition(map, ends[i], 0));
            // The trigger covers the middle 60 percent of the cell in each direction, 1.2 units
            // for a cell size of 2, and reaches from the floor up to height 1.
            AddBox(o, registry, {0, 0.5f, 0}, {cell * 0.6f, 1, cell * 0.6f}, true);
            if (!kind.linkComponent.empty()) {
                // Each pad refers to the other by name: index 0 takes names[1] and index 1 takes
                // names[0], so the link works both ways.
                if (ComponentBlueprint* t = AddComponent(o, registry, kind.linkComponent))
                    SetReference(*t, o.name, kind.linkField, names[1 - i]);
            }
            AddLook(o, registry, kind);
            bp.roots.push_back(std::move(o));
        }
    }

    // Decorations get no collider or look here, just the components the legend lists for them.
    int decorations = 0;
    for (const MapPlace& p : map.Find(legend.Symbols(CellKind::Decoration))) {
        const LegendCell& kind = *legend.Cell(map.At(p.column, p.row));
        bp.roots.push_back(placed(kind, numbered(kind, ++decorations), CellPosition(map, p, 0)));
    }

    // Last, so every spawn point exists when the level looks for them at creation.
    ObjectBlueprint level;
    level.name = legend.levelObject;
    if (ComponentBlueprint* c = AddComponent(level, registry, legend.levelComponent)) {
        // A key doubles as a field name, so its value reaches the level's component only if that
        // component has a numeric or bool field of the same name.
        for (const LegendKey& key : legend.keys)
            SetNumber(*c, level.name, key.name, map.settings.Value(key.name));
    }
    bp.roots.push_back(std::move(level));
    // The result is handed over only here, so the error returns above leave out as it was.
    out = std::move(bp);
    return std::nullopt;
}

std::vector<fs::path> MapFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list; LoadDirectory
    // checks for the folder first so that a missing one is reported. Subfolders are not searched.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".map")
            files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes the load order, and so which bad map
    // is reported first, the same on each run.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return NaturalLess(a.filename().string(), b.filename().string());
    });
    return files;
}

std::optional<std::string> MapLibrary::LoadDirectory(const fs::path& dir,
                                                     const std::shared_ptr<const MapLegend>& legend,
                                                     const ComponentRegistry& registry,
                                                     const ContentSettings& settings) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return dir.string() + ": the maps folder does not exist";
    // Stops at the first map that fails, and maps added before it stay in the library.
    for (const fs::path& path : MapFiles(dir)) {
        std::string problem;
        auto text = ReadFile(path, &problem);
        if (!text) return path.string() + ": " + problem;
        // The file name without its extension becomes the scene name: "Map 2.map" is the scene
        // "Map 2".
        if (auto e = Add(path.stem().string(), path.string(), *text, legend, registry, settings))
            return e;
    }
    return std::nullopt;
}

std::optional<std::string> MapWorldSizeProblem(const MapText& map) {
    const float cell = map.settings.cell;
    const float w = static_cast<float>(map.Width()) * cell;
    const float h = static_cast<float>(map.Height()) * cell;
    // A side exactly at the limit passes; one side over it is enough to refuse the map.
    if (w <= kMapMaxWorldSize && h <= kMapMaxWorldSize) return std::nullopt;
    char size[64];
    std::snprintf(size, sizeof size, "%g x %g", static_cast<double>(w), static_cast<double>(h));
    return map.file + ":" + std::to_string(map.gridLine) + ": the map is " + size +
           " world units; at most " + std::to_string(static_cast<int>(kMapMaxWorldSize)) +
           " a side";
}

// Works on a local level and stores it only after every step has passed, so a bad map leaves the
// library unchanged. The order matters: later steps read the parsed text and its legend.
std::optional<std::string> MapLibrary::Add(const std::string& sceneName, const std::string& file,
                                           const std::string& text,
                                           const std::shared_ptr<const MapLegend>& legend,
                                           const ComponentRegistry& registry,
                                           const ContentSettings& settings) {
    MapLevel level;
    if (auto e = ParseMapText(file, text, legend, level.text)) return e;
    auto problems = MapProblems(level.text);
    // Only the first problem is reported, even when there are several.
    if (!problems.empty()) return problems.front();
    // The mesh of a larger map could not be built when the map is played.
    if (auto size = MapWorldSizeProblem(level.text)) return size;
    if (auto e = MapBlueprint(level.text, sceneName, registry, settings, level.blueprint)) return e;
    level.navInput = MapNavInput(level.text);
    // A second map under the same scene name replaces the first, together with any navigation mesh
    // built for it.
    levels_[sceneName] = std::move(level);
    return std::nullopt;
}

std::optional<std::string> MapLibrary::AddScenesTo(ContentLibrary& content) const {
    // All names are checked before anything is added, so a clash leaves the content library
    // untouched.
    for (const auto& [name, level] : levels_) {
        if (content.Scene(name) != nullptr) {
            return level.text.file + ":1: a scene file is already named \"" + name +
                   "\"; rename the map";
        }
    }
    for (const auto& [name, level] : levels_)
        content.AddSceneBlueprint(level.blueprint);
    return std::nullopt;
}

const MapLevel* MapLibrary::Find(std::string_view scene) const {
    auto it = levels_.find(scene);
    return it == levels_.end() ? nullptr : &it->second;
}

// Builds the mesh on the first call for a scene and returns the stored bytes after that. Null
// means an unknown scene or a failed build, with the reason in error if the caller passed one.
const std::vector<unsigned char>* MapLibrary::NavMeshData(std::string_view scene,
                                                          std::string* error) {
    auto it = levels_.find(scene);
    if (it == levels_.end()) {
        if (error != nullptr) *error = "no map named \"" + std::string(scene) + "\"";
        return nullptr;
    }
    MapLevel& level = it->second;
    // Empty data stands for not built yet. A failed build leaves it empty, so the next call tries
    // again.
    if (level.navMeshData.empty()) {
        // Counts attempts, so a build that fails is included and a stored mesh is not.
        ++nav_builds_;
        NavBuildResult built = BuildNavMesh(level.navInput);
        if (!built) {
            if (error != nullptr) {
                *error = level.text.file + ":" + std::to_string(level.text.gridLine) +
                         ": the navigation mesh cannot be built: " + built.error;
            }
            return nullptr;
        }
        level.navMeshData = std::move(built.navMeshData);
        // The key is made once per build and stays with the bytes, so loading the same mesh again
        // passes the same key.
        level.navMeshKey = NewNavMeshKey();
    }
    return &level.navMeshData;
}

void InstallMaps(Runtime& rt, MapLibrary& maps, DetourNavigation& navigation) {
    // The hook holds references, so the runtime, the library and the navigation must outlive any
    // call to it.
    rt.beforeSceneBuild.push_back([&rt, &maps, &navigation](const std::string& scene) {
        // Scenes that did not come from a map are left alone.
        if (maps.Find(scene) == nullptr) return;
        std::string error;
        // Must come before the key is read below, since the first call is what sets it.
        const std::vector<unsigned char>* data = maps.NavMeshData(scene, &error);
        // Either failure fills the same error text. It is logged and the hook returns normally,
        // without stopping the scene build itself.
        if (data == nullptr || !navigation.LoadMesh(*data, &error, maps.Find(scene)->navMeshKey))
            rt.LogError(error);
    });
}

}  // namespace vorla
