// How a match grows with its crowd: a generated 64 x 64 map with 10, 100 or 1000 hider bots
// and one seeker bot, played in hide mode with the autopilot as `vorla sim` plays it. The
// player's hider stands sealed in a room of its own, so no match ends early and every one runs
// its full time. Time is the CPU time per match frame; the ratio of two sizes is the figure
// that matters, since the crowd is the only thing that differs between them.
//
// BM_SimMatchSetup is what a sim match costs around the match proper (the data directory, the
// content, the map and its navigation mesh, the frames before the start, the teardown), beside
// the Recast build of the same map, which is the biggest single part of it.
#include <benchmark/benchmark.h>
#include <time.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include "allocation_counter.h"
#include "app/game_components.h"
#include "autopilot/match_pilot.h"
#include "host/cli/sim_command.h"
#include "host/maps/map_loader.h"
#include "host/maps/map_text.h"
#include "host/nav/nav_builder.h"
#include "host/platform/app.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;

constexpr int kSide = 64;
// From level 5 on the sim picks the side, so the generated map plays as one of those.
constexpr int kMapNumber = 5;

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Border walls, a wall across every eighth row with two doors, the player's sealed room in the
// top left corner, the seeker bot in the middle and the hiders spread evenly over the floor.
std::string ScaleMap(int hiders) {
    std::vector<std::string> rows(kSide, std::string(kSide, '.'));
    for (int i = 0; i < kSide; ++i) {
        rows[0][i] = rows[kSide - 1][i] = '#';
        rows[i][0] = rows[i][kSide - 1] = '#';
    }
    for (int r = 8; r < kSide - 1; r += 8) {
        for (int c = 1; c < kSide - 1; ++c) {
            if (c % 20 < 3) continue;
            rows[r][c] = '#';
        }
    }
    rows[1][1] = 'P';
    rows[1][2] = rows[2][1] = rows[2][2] = '#';
    rows[kSide / 2 + 2][kSide / 2] = 'S';
    rows[kSide / 2 + 3][kSide / 2] = 'B';
    std::vector<std::pair<int, int>> floor;
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            if (rows[r][c] == '.') floor.push_back({r, c});
        }
    }
    const double step = static_cast<double>(floor.size()) / hiders;
    for (int i = 0; i < hiders; ++i) {
        auto [r, c] = floor[static_cast<size_t>(i * step)];
        rows[r][c] = 'H';
    }
    std::string text = "ControlType = Hide\nTargetKill = 1\nLevelTime = 30\ncell = 2\n---\n";
    for (const auto& row : rows)
        text += row + "\n";
    return text;
}

// A maps folder holding one generated map, gone with the benchmark.
struct ScaleMaps {
    fs::path dir;
    std::string text;
    explicit ScaleMaps(int hiders) : text(ScaleMap(hiders)) {
        dir = fs::temp_directory_path() /
              ("vorla-bench-maps-" + std::to_string(::getpid()) + "-" + std::to_string(hiders));
        fs::create_directories(dir);
        std::ofstream(dir / ("Map " + std::to_string(kMapNumber) + ".map")) << text;
    }
    ~ScaleMaps() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_HiderScale(benchmark::State& state) {
    const int hiders = static_cast<int>(state.range(0));
    ScaleMaps maps(hiders);
    RunConfig base;
    base.assetsDir = DefaultAssetsDir();
    base.mapsDir = maps.dir;
    SimProbe probe;
    probe.allocations = &bench::Allocations;
    probe.frame = &bench::WatchFrame;
    double matchSeconds = 0;
    long allocations = 0;
    int64_t frames = 0;
    int64_t allocatingFrames = 0;
    int64_t quietAllocatingFrames = 0;
    uint64_t seed = 0;
    for (auto _ : state) {
        SimMatch match;
        std::string error;
        if (!PlaySimMatch(base, {RegisterGameComponents, MakeMatchPilot}, kMapNumber, "hide",
                          seed++, &match, &error, probe)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(match.cpuSeconds);
        matchSeconds += match.cpuSeconds;
        allocations += match.allocations;
        frames += match.frames;
        allocatingFrames += match.allocatingFrames;
        quietAllocatingFrames += match.quietAllocatingFrames;
    }
    state.counters["us_per_frame"] = frames > 0 ? 1e6 * matchSeconds / frames : 0;
    state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / frames : 0;
    state.counters["allocating_frames"] =
        frames > 0 ? static_cast<double>(allocatingFrames) / frames : 0;
    // Per match: frames that allocated though they wrote no preference and logged no event.
    state.counters["quiet_allocating"] =
        static_cast<double>(quietAllocatingFrames) / static_cast<double>(state.iterations());
    state.counters["frames"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HiderScale)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SimMatchSetup(benchmark::State& state) {
    RunConfig base;
    base.assetsDir = DefaultAssetsDir();
    // As `vorla sim` plays a process's matches: content read and the mesh built by the first.
    base.content = NewLoadedContent();
    const int map = static_cast<int>(state.range(0));
    uint64_t seed = 0;
    for (auto _ : state) {
        SimMatch match;
        std::string error;
        const double begin = CpuSeconds();
        if (!PlaySimMatch(base, {RegisterGameComponents, MakeMatchPilot}, map, "default", seed++,
                          &match, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(CpuSeconds() - begin - match.cpuSeconds);
    }
}
BENCHMARK(BM_SimMatchSetup)->Arg(12)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline: Recast and Detour building the same map's mesh, nothing of ours around it.
void BM_SimMatchSetupNavBuild(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::ifstream in(DefaultAssetsDir() / "maps" / ("Map " + std::to_string(n) + ".map"));
    std::ostringstream ss;
    ss << in.rdbuf();
    auto legend = std::make_shared<MapLegend>();
    MapText map;
    auto e = LoadMapLegend(MapLegendFile(DefaultAssetsDir()), *legend);
    if (!e) e = ParseMapText("Map.map", ss.str(), legend, map);
    if (e) {
        state.SkipWithError(e->c_str());
        return;
    }
    const NavBuildInput input = MapNavInput(map);
    for (auto _ : state) {
        NavBuildResult mesh = BuildNavMesh(input);
        if (!mesh) {
            state.SkipWithError(mesh.error.c_str());
            return;
        }
        benchmark::DoNotOptimize(mesh);
    }
}
BENCHMARK(BM_SimMatchSetupNavBuild)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorla
