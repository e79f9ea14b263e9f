// How a match grows with its crowd: a generated 64 x 64 map with 10, 100 or 1000 hider bots
// and one seeker bot, played in hide mode with the autopilot as `vorla sim` plays it. The
// player's hider stands sealed in a room of its own, so no match ends early and every one runs
// its full time. Time is the CPU time per match frame; the ratio of two sizes is the figure
// that matters, since the crowd is the only thing that differs between them.
//
// BM_HiderScaleBareDetour is the navigation libraries' part of the same crowd alone: as many
// Detour path corridors on the same map's mesh, each walking from one random point within 5 to
// 15 of it to the next as a hider bot does, with a straight path and a move along the corridor
// a step, at a hider's speed and the match's step; nothing of ours runs. Every agent walks in
// every frame, where in a match some stand idle, frightened or dead, so it is the most the
// libraries would take.
//
// BM_SimMatchSetup is what a sim match costs around the match proper (the data directory, the
// content, the map and its navigation mesh, the frames before the start, the teardown), beside
// the Recast build of the same map, which is the biggest single part of it.
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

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

// The generated map's navigation mesh as Detour alone loads it.
struct BareMesh {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    std::string error;
    explicit BareMesh(int hiders) {
        auto legend = std::make_shared<MapLegend>();
        MapText map;
        auto e = LoadMapLegend(MapLegendFile(DefaultAssetsDir()), *legend);
        if (!e) e = ParseMapText("Map.map", ScaleMap(hiders), legend, map);
        if (e) {
            error = *e;
            return;
        }
        NavBuildResult built = BuildNavMesh(MapNavInput(map));
        if (!built) {
            error = built.error;
            return;
        }
        const int size = static_cast<int>(built.navMeshData.size());
        auto* data = static_cast<unsigned char*>(dtAlloc(built.navMeshData.size(), DT_ALLOC_PERM));
        std::memcpy(data, built.navMeshData.data(), built.navMeshData.size());
        mesh = dtAllocNavMesh();
        query = dtAllocNavMeshQuery();
        if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA)) ||
            dtStatusFailed(query->init(mesh, 2048))) {
            error = "Detour could not load the mesh";
        }
    }
    ~BareMesh() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    BareMesh(const BareMesh&) = delete;
    BareMesh& operator=(const BareMesh&) = delete;
};

uint32_t bareSeed = 1;
float BareRandom() {
    bareSeed = bareSeed * 1664525u + 1013904223u;
    return static_cast<float>(bareSeed >> 8) / static_cast<float>(1u << 24);
}

struct BareAgent {
    dtPathCorridor corridor;
};

void BM_HiderScaleBareDetour(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BareMesh m(n);
    if (!m.error.empty()) {
        state.SkipWithError(m.error.c_str());
        return;
    }
    constexpr int kFrames = 2163;
    constexpr float kDt = 30.0f / kFrames;
    constexpr float kSpeed = 4;
    constexpr int kMaxPath = 256;
    dtQueryFilter filter;
    dtNavMeshQuery& q = *m.query;
    dtPolyRef path[kMaxPath];

    auto plan = [&](dtPathCorridor& c) {
        const float radius = 5 + 10 * BareRandom();
        dtPolyRef endRef = 0;
        float end[3];
        if (dtStatusFailed(q.findRandomPointAroundCircle(c.getFirstPoly(), c.getPos(), radius,
                                                         &filter, BareRandom, &endRef, end)) ||
            endRef == 0) {
            return;
        }
        int count = 0;
        q.findPath(c.getFirstPoly(), endRef, c.getPos(), end, &filter, path, &count, kMaxPath);
        if (count > 0) c.setCorridor(end, path, count);
    };

    double seconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        bareSeed = 1;
        std::vector<std::unique_ptr<BareAgent>> agents;
        for (int i = 0; i < n; ++i) {
            auto a = std::make_unique<BareAgent>();
            a->corridor.init(kMaxPath);
            dtPolyRef ref = 0;
            float p[3];
            if (dtStatusFailed(q.findRandomPoint(&filter, BareRandom, &ref, p)) || ref == 0) {
                state.SkipWithError("no random point on the mesh");
                return;
            }
            a->corridor.reset(ref, p);
            plan(a->corridor);
            agents.push_back(std::move(a));
        }
        const double begin = CpuSeconds();
        for (int f = 0; f < kFrames; ++f) {
            for (auto& a : agents) {
                dtPathCorridor& c = a->corridor;
                float pts[5 * 3];
                unsigned char flags[5];
                int count = 0;
                q.findStraightPath(c.getPos(), c.getTarget(), c.getPath(), c.getPathCount(), pts,
                                   flags, nullptr, &count, 5);
                float budget = kSpeed * kDt;
                float at[3] = {pts[0], pts[1], pts[2]};
                bool arrived = count <= 1;
                for (int i = 1; i < count && budget > 0; ++i) {
                    const float* corner = pts + i * 3;
                    const float seg = dtVdist(at, corner);
                    if (budget < seg) {
                        float to[3];
                        dtVlerp(to, at, corner, budget / seg);
                        c.movePosition(to, &q, &filter);
                        break;
                    }
                    c.movePosition(corner, &q, &filter);
                    budget -= seg;
                    dtVcopy(at, corner);
                    arrived = (flags[i] & DT_STRAIGHTPATH_END) != 0;
                }
                if (arrived) plan(c);
            }
        }
        const double spent = CpuSeconds() - begin;
        state.SetIterationTime(spent);
        seconds += spent;
        frames += kFrames;
    }
    state.counters["us_per_frame"] = frames > 0 ? 1e6 * seconds / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_HiderScaleBareDetour)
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
