// Navigation costs: building a map's mesh at load, the game's queries beside the bare Detour
// calls they wrap (our overhead is the ratio of the pair), and a frame of 100 walking agents.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/component.h"
#include "core/navigation.h"
#include "core/scene_object.h"
#include "host/input/input_state.h"
#include "host/nav/detour_navigation.h"
#include "host/nav/nav_builder.h"
#include "host/scene/content.h"
#include "host/scene/runtime.h"

namespace vorla {
namespace {

// A 40 x 40 map of the kind the grid loader makes: border walls, 36 pillars and wall pieces
// (every third one turned), four "Not Walkable" patches.
NavBuildInput Map40(float cellSize) {
    NavBuildInput in;
    in.settings.cellSize = cellSize;
    // Each box is given as centre, half extents and rotation, so this floor spans 0 to 40 in x and
    // z with its top at y = 0.
    in.floorBoxes.push_back({{20, -0.5f, 20}, {20, 0.5f, 20}, {}});
    // The border walls stand inside that square, 1 thick and 2 high, which leaves 1 to 39 open
    // between them.
    in.obstacles.push_back({{20, 1, 0.5f}, {20, 1, 0.5f}, {}});
    in.obstacles.push_back({{20, 1, 39.5f}, {20, 1, 0.5f}, {}});
    in.obstacles.push_back({{0.5f, 1, 20}, {0.5f, 1, 20}, {}});
    in.obstacles.push_back({{39.5f, 1, 20}, {0.5f, 1, 20}, {}});
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            const int k = i * 6 + j;
            const Vec3 c{5.0f + 6.0f * float(i), 1, 5.0f + 6.0f * float(j)};
            // Since i * 6 divides by both 2 and 3, the two choices depend on j alone: even j gives
            // a 1.5 square pillar, odd j a 4 by 1 wall piece, and j = 0 and j = 3 are turned. For
            // example k = 9 (i = 1, j = 3) is a turned wall piece at x = 11, z = 23.
            const Vec3 half = k % 2 == 0 ? Vec3{0.75f, 1, 0.75f} : Vec3{2, 1, 0.5f};
            in.obstacles.push_back({c, half, Quat::Euler(0, k % 3 == 0 ? 30.0f : 0.0f, 0)});
        }
    }
    for (int i = 0; i < 4; ++i) {
        // The patches are 3 by 3 and lie on the diagonal at 8, 16, 24 and 32. They reach from y =
        // -0.5 to 0.5, so the floor's surface passes through them.
        const Vec3 c{8.0f + 8.0f * float(i), 0, 8.0f + 8.0f * float(i)};
        in.areas.push_back({{c, {1.5f, 0.5f, 1.5f}, {}}, "Not Walkable"});
    }
    return in;
}

// Same points in every run: a small linear congruential sequence.
std::vector<Vec3> Points(int n, uint32_t seed) {
    std::vector<Vec3> out;
    auto next = [&seed] {
        // Unsigned arithmetic wraps at 2^32. Only the top 24 bits are used, which a float holds
        // exactly, so the result is at least 0 and below 1. Seed 7 steps to 1025555898, which
        // gives about 0.239 and a first x of about 10.07.
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    // A braced list is evaluated left to right, so x is drawn before z whatever the compiler. The
    // range keeps points between the border walls, though they may still fall inside a pillar.
    for (int i = 0; i < n; ++i)
        out.push_back({1 + 38 * next(), 0.5f, 1 + 38 * next()});
    return out;
}

struct Loaded {
    Loaded() {
        std::string error;
        // Stops the whole run if the mesh does not load, so that no query is timed against an
        // empty mesh.
        if (!nav.LoadMesh(BuildNavMesh(Map40(0.25f)).navMeshData, &error)) std::abort();
    }
    DetourNavigation nav;
    // Both lists must hold 256 entries, because the benchmarks wrap their index with & 255.
    std::vector<Vec3> points = Points(256, 7);
    std::vector<Vec3> ends = Points(256, 11);
};

Loaded& Map() {
    // Built on the first call and shared by the query benchmarks after that. They call Map()
    // before their timed loop, so the build is not part of their figures.
    static Loaded loaded;
    return loaded;
}

void BM_BuildMesh40x40(benchmark::State& state) {
    const NavBuildInput in = Map40(float(state.range(0)) / 100.0f);
    int polys = 0;
    for (auto _ : state) {
        // The result is created and destroyed inside the loop, so freeing its data counts as well.
        NavBuildResult r = BuildNavMesh(in);
        polys = r.polygonCount;
        benchmark::DoNotOptimize(r.navMeshData.data());
    }
    state.counters["polygons"] = polys;
}
// Cell size in hundredths: 0.15, our 0.25, and 0.3.
BENCHMARK(BM_BuildMesh40x40)->Arg(15)->Arg(25)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_BuildAndLoadMesh40x40(benchmark::State& state) {
    const NavBuildInput in = Map40(0.25f);
    for (auto _ : state) {
        // A fresh object each time, so its construction and destruction are timed with the load.
        // Set against the 0.25 run above, the difference is what loading adds.
        DetourNavigation nav;
        std::string error;
        benchmark::DoNotOptimize(nav.LoadMesh(BuildNavMesh(in).navMeshData, &error));
    }
}
BENCHMARK(BM_BuildAndLoadMesh40x40)->Unit(benchmark::kMillisecond);

void BM_SamplePosition(benchmark::State& state) {
    Loaded& m = Map();
    size_t i = 0;
    for (auto _ : state) {
        NavMeshHit hit;
        benchmark::DoNotOptimize(m.nav.SamplePosition(m.points[i++ & 255], &hit, 2.0f, 1));
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_SamplePosition);

void BM_SamplePositionBareDetour(benchmark::State& state) {
    Loaded& m = Map();
    const dtQueryFilter filter = FilterFor(1);
    // Half extents of 2 and a filter for mask 1 mirror the 2.0f and 1 given to SamplePosition;
    // change them together or the ratio means nothing.
    const float half[3] = {2, 2, 2};
    size_t i = 0;
    for (auto _ : state) {
        const Vec3 p = m.points[i++ & 255];
        const float c[3] = {p.x, p.y, p.z};
        dtPolyRef ref = 0;
        float pt[3];
        benchmark::DoNotOptimize(m.nav.Query()->findNearestPoly(c, half, &filter, &ref, pt));
        benchmark::DoNotOptimize(ref);
        benchmark::DoNotOptimize(pt);
    }
}
BENCHMARK(BM_SamplePositionBareDetour);

void BM_Raycast(benchmark::State& state) {
    Loaded& m = Map();
    size_t i = 0;
    for (auto _ : state) {
        NavMeshHit hit;
        // Taken once, so that start and end come from the same index and the bare version casts
        // the same 256 pairs.
        const size_t k = i++ & 255;
        benchmark::DoNotOptimize(m.nav.Raycast(m.points[k], m.ends[k], &hit, 1));
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_Raycast);

// What the wrapper has to do at least: put the start on the mesh, then walk the ray.
void BM_RaycastBareDetour(benchmark::State& state) {
    Loaded& m = Map();
    const dtQueryFilter filter = FilterFor(1);
    const float half[3] = {2, 2, 2};
    dtPolyRef visited[256];
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ & 255;
        const float c[3] = {m.points[k].x, m.points[k].y, m.points[k].z};
        const float e[3] = {m.ends[k].x, m.ends[k].y, m.ends[k].z};
        dtPolyRef ref = 0;
        float start[3];
        // Detour's raycast needs a start polygon and a point on it, which this search supplies.
        m.nav.Query()->findNearestPoly(c, half, &filter, &ref, start);
        // Zeroed on each pass, so rh.t has a defined value even when no polygon was found and the
        // cast is skipped.
        dtRaycastHit rh{};
        rh.path = visited;
        rh.maxPath = 256;
        if (ref != 0) m.nav.Query()->raycast(ref, start, e, &filter, 0, &rh);
        benchmark::DoNotOptimize(rh.t);
    }
}
BENCHMARK(BM_RaycastBareDetour);

void BM_HundredAgentsStep(benchmark::State& state) {
    bench::EmptyRuntime world;
    Runtime& rt = *world.rt;
    auto nav = InstallNavigation(rt);
    std::string error;
    if (!nav->LoadMesh(BuildNavMesh(Map40(0.25f)).navMeshData, &error)) std::abort();
    rt.Start();
    rt.RunFrame();
    // Different seeds keep an agent's start and goal apart.
    const std::vector<Vec3> starts = Points(100, 3), goals = Points(100, 5);
    std::vector<NavMeshAgent*> agents;
    for (size_t k = 0; k < starts.size(); ++k) {
        SceneObject* o = rt.CreateObject("agent");
        o->SetPosition(starts[k]);
        agents.push_back(o->AddComponent<NavMeshAgent>());
    }
    nav->StepAgents(1.0f / 60);  // puts them on the mesh
    for (size_t k = 0; k < agents.size(); ++k)
        agents[k]->SetDestination(goals[k]);
    int64_t n = 0;
    for (auto _ : state) {
        // Stepped directly instead of through RunFrame, so the rest of the frame stays out of the
        // time.
        nav->StepAgents(1.0f / 60);
        // Those that arrived turn round, so the whole crowd keeps walking.
        if ((++n & 255) == 0) {
            // Pausing the timer has a cost of its own, so this happens only on every 256th step.
            state.PauseTiming();
            for (size_t k = 0; k < agents.size(); ++k) {
                if (agents[k]->velocity() == Vec3::Zero()) {
                    // n >> 8 counts these checks: the first, at n = 256, gives 1 and sends agents
                    // to their starts, the second, at 512, to their goals. Agents still moving
                    // keep their destination.
                    agents[k]->SetDestination((n >> 8) % 2 ? starts[k] : goals[k]);
                }
            }
            state.ResumeTiming();
        }
    }
    // Makes the reported rate agent steps per second, 100 for each iteration.
    state.SetItemsProcessed(state.iterations() * int64_t(agents.size()));
}
BENCHMARK(BM_HundredAgentsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorla
