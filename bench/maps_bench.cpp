// Loading a level map, as every match does the first time it plays a map: parse the text,
// make the scene's blueprint, build its objects, build the navigation mesh and load it.
// One benchmark per shipped map; the goal is under 20 ms each.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/maps/map_loader.h"
#include "host/maps/map_text.h"
#include "host/nav/detour_navigation.h"
#include "host/nav/nav_builder.h"
#include "host/physics/bullet_physics.h"
#include "host/platform/app.h"
#include "host/scene/content.h"

namespace vorla {
namespace {

// A file that cannot be opened yields an empty string and no error, which BM_LoadMap takes as its
// sign to skip.
std::string ReadMap(int n) {
    std::ifstream in(DefaultAssetsDir() / "maps" / ("Map " + std::to_string(n) + ".map"));
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void BM_LoadMap(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Read once, ahead of the timed loop, so the disk is not part of the figure.
    const std::string text = ReadMap(n);
    if (text.empty()) {
        state.SkipWithError("cannot read the map");
        return;
    }
    ComponentRegistry registry;
    RegisterPhysicsComponents(registry);
    ContentLibrary content(registry);
    ContentSettings& s = content.MutableSettings();
    s.layers = {"Default", "Enemy", "Player", "Ground", "UI", "Pickup"};
    s.tags = {"Untagged",        "Player",        "Enemy",       "Coin",     "Key", "Booster_Speed",
              "Booster_SpeedX2", "Booster_Ghost", "Booster_Box", "Teleport", "Wall"};
    // Loaded once and shared by the parse of every pass, so reading the legend is not timed
    // either.
    auto legend = std::make_shared<MapLegend>();
    if (auto e = LoadMapLegend(MapLegendFile(DefaultAssetsDir()), *legend)) {
        state.SkipWithError(e->c_str());
        return;
    }
    // Lives across passes: from the second one on, LoadMesh is called on an object that has
    // already loaded a mesh.
    DetourNavigation nav;
    size_t objects = 0;
    for (auto _ : state) {
        MapText map;
        if (auto e = ParseMapText("Map.map", text, legend, map)) {
            state.SkipWithError(e->c_str());
            return;
        }
        Blueprint bp;
        if (auto e =
                MapBlueprint(map, "Map " + std::to_string(n), registry, content.Settings(), bp)) {
            state.SkipWithError(e->c_str());
            return;
        }
        // Declared inside the loop like the map and the blueprint, so destroying them is timed
        // with each pass.
        BuiltObjects built;
        if (auto e = content.Build(bp, built)) {
            state.SkipWithError(e->Line().c_str());
            return;
        }
        // Overwritten, not summed, so the counter gives one load's objects however many passes
        // run.
        objects = built.owned.size();
        NavBuildResult mesh = BuildNavMesh(MapNavInput(map));
        std::string error;
        // LoadMesh runs only after a successful build; when the build fails, error is still empty
        // and the joined text is the build's message alone.
        if (!mesh || !nav.LoadMesh(mesh.navMeshData, &error)) {
            state.SkipWithError((mesh.error + error).c_str());
            return;
        }
        benchmark::DoNotOptimize(built);
    }
    state.counters["objects"] = static_cast<double>(objects);
}
// Both ends are included: 30 runs, where argument 7 reads "Map 7.map".
BENCHMARK(BM_LoadMap)->DenseRange(1, 30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorla
