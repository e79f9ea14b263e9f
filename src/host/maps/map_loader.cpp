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

// Cells that have floor under them, everything but the outside.
constexpr std::string_view kGroundCells = ".#o~=SBPHckvwgb123456789";

struct PickupKind {
    char cell;
    const char* tag;
    const char* name;
    const char* mesh;
};
constexpr PickupKind kPickups[] = {
    {'c', "Coin", "Coin", "Prop:coin"},
    {'k', "Key", "Key", "Prop:key"},
    {'v', "Booster_Speed", "Booster Speed", "Prop:booster_speed"},
    {'w', "Booster_SpeedX2", "Booster SpeedX2", "Prop:booster_speedx2"},
    {'g', "Booster_Ghost", "Booster Ghost", "Prop:booster_ghost"},
    {'b', "Booster_Box", "Booster Box", "Prop:booster_box"},
};

struct SpawnKind {
    char cell;
    int type;  // SpawnerType
    const char* name;
};
constexpr SpawnKind kSpawns[] = {
    {'S', 0, "SeekControl"},
    {'B', 1, "SeekBot"},
    {'P', 2, "HideControl"},
    {'H', 3, "HideBot"},
};

// Sets a field only where the registered type has it with a kind a number can fill, so that
// a component still being written, or one that names a field differently, loses the value
// and not the map.
void SetNumber(ComponentBlueprint& c, const std::string& owner, std::string_view name,
               double number) {
    const FieldInfo* f = c.entry->Field(name);
    if (f == nullptr || f->array) return;
    FieldBlueprint fb;
    fb.info = f;
    fb.where = owner + "." + c.entry->name + "." + std::string(name);
    if (f->kind == FieldKind::Float) {
        fb.values.emplace_back(number);
    } else if (f->kind == FieldKind::Int) {
        if (number < f->minValue || number > f->maxValue) return;
        fb.values.emplace_back(number);
    } else if (f->kind == FieldKind::Bool) {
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
void AddLook(ObjectBlueprint& o, const ComponentRegistry& registry, const char* mesh,
             const char* material, const char* motion, float shadow) {
    ComponentBlueprint* r = AddComponent(o, registry, "MeshRenderer");
    if (r == nullptr) return;
    SetText(*r, o.name, "Mesh", mesh);
    SetText(*r, o.name, "Material", material);
    SetText(*r, o.name, "Motion", motion);
    SetNumber(*r, o.name, "BlobShadow", shadow);
}

// A component of a registered type, or none when the registry does not know the type.
ComponentBlueprint* AddComponent(ObjectBlueprint& o, const ComponentRegistry& registry,
                                 std::string_view type) {
    const ComponentRegistry::Entry* entry = registry.Find(type);
    if (entry == nullptr) return nullptr;
    o.components.push_back({entry, {}});
    return &o.components.back();
}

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
    MapWorld first = CellCentre(map, r.column, r.row);
    MapWorld last = CellCentre(map, r.column + r.width - 1, r.row + r.height - 1);
    return {(first.x + last.x) / 2, y, (first.z + last.z) / 2};
}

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
            std::string_view da = std::string_view(a).substr(i, ie - i);
            std::string_view db = std::string_view(b).substr(j, je - j);
            while (da.size() > 1 && da[0] == '0')
                da.remove_prefix(1);
            while (db.size() > 1 && db[0] == '0')
                db.remove_prefix(1);
            if (da.size() != db.size()) return da.size() < db.size();
            if (da != db) return da < db;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

}  // namespace

std::vector<CellRect> MergeCells(const MapText& map, std::string_view chars) {
    const int w = map.Width();
    const int h = map.Height();
    std::vector<char> taken(static_cast<size_t>(w * h), 0);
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
            while (r + height < h) {
                bool whole = true;
                for (int x = c; x < c + width && whole; ++x)
                    whole = free(x, r + height);
                if (!whole) break;
                ++height;
            }
            for (int y = r; y < r + height; ++y)
                for (int x = c; x < c + width; ++x)
                    taken[static_cast<size_t>(y * w + x)] = 1;
            out.push_back({c, r, width, height});
        }
    }
    return out;
}

NavBuildInput MapNavInput(const MapText& map) {
    NavBuildInput in;
    // The mesh needs floor only where someone may stand; floor under the walls only costs
    // Recast time on maze maps.
    for (const CellRect& r : MergeCells(map, kOpenCells)) {
        in.floorBoxes.push_back({RectCentre(map, r, -0.5f), RectSize(map, r, 1) * 0.5f, {}});
    }
    for (const CellRect& r : MergeCells(map, "#")) {
        in.obstacles.push_back(
            {RectCentre(map, r, kMapWallHeight / 2), RectSize(map, r, kMapWallHeight) * 0.5f, {}});
    }
    for (const CellRect& r : MergeCells(map, "o")) {
        in.obstacles.push_back({RectCentre(map, r, kMapObstacleHeight / 2),
                                RectSize(map, r, kMapObstacleHeight) * 0.5f,
                                {}});
    }
    for (const CellRect& r : MergeCells(map, "=")) {
        in.areas.push_back(
            {{RectCentre(map, r, 0), RectSize(map, r, 1) * 0.5f, {}}, "Not Walkable"});
    }
    return in;
}

std::optional<std::string> MapBlueprint(const MapText& map, const std::string& sceneName,
                                        const ComponentRegistry& registry,
                                        const ContentSettings& settings, Blueprint& out) {
    auto settingsError = [&](const std::string& what) {
        return map.file + ":" + std::to_string(map.gridLine) + ": the content settings have no " +
               what + " (settings.json)";
    };
    int defaultLayer = settings.LayerIndex("Default");
    int groundLayer = settings.LayerIndex("Ground");
    int pickupLayer = settings.LayerIndex("Pickup");
    if (defaultLayer < 0) return settingsError("layer \"Default\"");
    if (groundLayer < 0) return settingsError("layer \"Ground\"");
    if (pickupLayer < 0) return settingsError("layer \"Pickup\"");
    auto knownTag = [&](std::string_view tag) {
        return std::find(settings.tags.begin(), settings.tags.end(), tag) != settings.tags.end();
    };
    for (const char* tag : {"Wall", "Teleport", "Coin", "Key", "Booster_Speed", "Booster_SpeedX2",
                            "Booster_Ghost", "Booster_Box"}) {
        if (!knownTag(tag)) return settingsError(std::string("tag \"") + tag + "\"");
    }

    Blueprint bp;
    bp.name = sceneName;
    bp.file = map.file;
    const float cell = map.settings.cell;

    ObjectBlueprint floor;
    floor.name = "Floor";
    floor.layer = groundLayer;
    for (const CellRect& r : MergeCells(map, kGroundCells))
        AddBox(floor, registry, RectCentre(map, r, -0.5f), RectSize(map, r, 1), false);
    bp.roots.push_back(std::move(floor));

    int walls = 0;
    for (const CellRect& r : MergeCells(map, "#")) {
        ObjectBlueprint o;
        o.name = "Wall " + std::to_string(++walls);
        o.tag = "Wall";
        o.layer = defaultLayer;
        o.position = RectCentre(map, r, kMapWallHeight / 2);
        AddBox(o, registry, {}, RectSize(map, r, kMapWallHeight), false);
        bp.roots.push_back(std::move(o));
    }
    int crates = 0;
    for (const CellRect& r : MergeCells(map, "o")) {
        ObjectBlueprint o;
        o.name = "Obstacle " + std::to_string(++crates);
        o.layer = defaultLayer;
        o.position = RectCentre(map, r, kMapObstacleHeight / 2);
        AddBox(o, registry, {}, RectSize(map, r, kMapObstacleHeight), false);
        bp.roots.push_back(std::move(o));
    }

    // Spawn points in reading order: the level finds them in the order the host lists them.
    int spawns = 0;
    for (const MapPlace& p : map.Find(kSpawnCells)) {
        const SpawnKind* kind = nullptr;
        for (const auto& k : kSpawns) {
            if (k.cell == map.At(p.column, p.row)) kind = &k;
        }
        ObjectBlueprint o;
        o.name = std::string("Spawner ") + std::to_string(++spawns) + " " + kind->name;
        o.position = CellPosition(map, p, 0);
        if (ComponentBlueprint* s = AddComponent(o, registry, "Spawner"))
            SetNumber(*s, o.name, "m_SpawnerType", kind->type);
        bp.roots.push_back(std::move(o));
    }

    int pickups = 0;
    for (const MapPlace& p : map.Find(kPickupCells)) {
        const PickupKind* kind = nullptr;
        for (const auto& k : kPickups) {
            if (k.cell == map.At(p.column, p.row)) kind = &k;
        }
        ObjectBlueprint o;
        o.name = std::string(kind->name) + " " + std::to_string(++pickups);
        o.tag = kind->tag;
        o.layer = pickupLayer;
        o.position = CellPosition(map, p, 0.5f);
        if (ComponentBlueprint* s = AddComponent(o, registry, "SphereCollider")) {
            SetNumber(*s, o.name, "isTrigger", 1);
            SetNumber(*s, o.name, "radius", cell * 0.25f);
        }
        AddLook(o, registry, kind->mesh, "Pickup", "BobSpin", 0.3f);
        bp.roots.push_back(std::move(o));
    }

    for (const auto& [a, b] : map.TeleportPairs()) {
        const char digit = map.At(a.column, a.row);
        const std::string names[2] = {std::string("Teleport ") + digit + "A",
                                      std::string("Teleport ") + digit + "B"};
        const MapPlace ends[2] = {a, b};
        for (int i = 0; i < 2; ++i) {
            ObjectBlueprint o;
            o.name = names[i];
            o.tag = "Teleport";
            o.layer = pickupLayer;
            o.position = CellPosition(map, ends[i], 0);
            AddBox(o, registry, {0, 0.5f, 0}, {cell * 0.6f, 1, cell * 0.6f}, true);
            if (ComponentBlueprint* t = AddComponent(o, registry, "Teleport"))
                SetReference(*t, o.name, "Target", names[1 - i]);
            AddLook(o, registry, "Prop:teleport", "Pad", "Pulse", 0);
            bp.roots.push_back(std::move(o));
        }
    }

    int decorations = 0;
    for (const MapPlace& p : map.Find("~")) {
        ObjectBlueprint o;
        o.name = "Decoration " + std::to_string(++decorations);
        o.position = CellPosition(map, p, 0);
        bp.roots.push_back(std::move(o));
    }

    // Last, so every spawn point exists when the level looks for them at creation.
    ObjectBlueprint level;
    level.name = "Level";
    if (ComponentBlueprint* c = AddComponent(level, registry, "LevelControl")) {
        const MapSettings& s = map.settings;
        SetNumber(*c, level.name, "ControlType", s.ControlType);
        SetNumber(*c, level.name, "TargetKill", s.TargetKill);
        SetNumber(*c, level.name, "LevelTime", s.LevelTime);
        SetNumber(*c, level.name, "IsFixTime", s.IsFixTime ? 1 : 0);
        SetNumber(*c, level.name, "IsClampBottom", s.IsClampBottom ? 1 : 0);
        SetNumber(*c, level.name, "BottomZ", s.BottomZ);
    }
    bp.roots.push_back(std::move(level));
    out = std::move(bp);
    return std::nullopt;
}

std::vector<fs::path> MapFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".map")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return NaturalLess(a.filename().string(), b.filename().string());
    });
    return files;
}

std::optional<std::string> MapLibrary::LoadDirectory(const fs::path& dir,
                                                     const ComponentRegistry& registry,
                                                     const ContentSettings& settings) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return dir.string() + ": the maps folder does not exist";
    for (const fs::path& path : MapFiles(dir)) {
        std::string problem;
        auto text = ReadFile(path, &problem);
        if (!text) return path.string() + ": " + problem;
        if (auto e = Add(path.stem().string(), path.string(), *text, registry, settings)) return e;
    }
    return std::nullopt;
}

std::optional<std::string> MapWorldSizeProblem(const MapText& map) {
    const float cell = map.settings.cell;
    const float w = static_cast<float>(map.Width()) * cell;
    const float h = static_cast<float>(map.Height()) * cell;
    if (w <= kMapMaxWorldSize && h <= kMapMaxWorldSize) return std::nullopt;
    char size[64];
    std::snprintf(size, sizeof size, "%g x %g", static_cast<double>(w), static_cast<double>(h));
    return map.file + ":" + std::to_string(map.gridLine) + ": the map is " + size +
           " world units; at most " + std::to_string(static_cast<int>(kMapMaxWorldSize)) +
           " a side";
}

std::optional<std::string> MapLibrary::Add(const std::string& sceneName, const std::string& file,
                                           const std::string& text,
                                           const ComponentRegistry& registry,
                                           const ContentSettings& settings) {
    MapLevel level;
    if (auto e = ParseMapText(file, text, level.text)) return e;
    auto problems = MapProblems(level.text);
    if (!problems.empty()) return problems.front();
    // The mesh of a larger map could not be built when the map is played.
    if (auto size = MapWorldSizeProblem(level.text)) return size;
    if (auto e = MapBlueprint(level.text, sceneName, registry, settings, level.blueprint)) return e;
    level.navInput = MapNavInput(level.text);
    levels_[sceneName] = std::move(level);
    return std::nullopt;
}

std::optional<std::string> MapLibrary::AddScenesTo(ContentLibrary& content) const {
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

const std::vector<unsigned char>* MapLibrary::NavMeshData(std::string_view scene,
                                                          std::string* error) {
    auto it = levels_.find(scene);
    if (it == levels_.end()) {
        if (error != nullptr) *error = "no map named \"" + std::string(scene) + "\"";
        return nullptr;
    }
    MapLevel& level = it->second;
    if (level.navMeshData.empty()) {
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
    }
    return &level.navMeshData;
}

void InstallMaps(Runtime& rt, MapLibrary& maps, DetourNavigation& navigation) {
    rt.beforeSceneBuild.push_back([&rt, &maps, &navigation](const std::string& scene) {
        if (maps.Find(scene) == nullptr) return;
        std::string error;
        const std::vector<unsigned char>* data = maps.NavMeshData(scene, &error);
        if (data == nullptr || !navigation.LoadMesh(*data, &error)) rt.LogError(error);
    });
}

}  // namespace vorla
