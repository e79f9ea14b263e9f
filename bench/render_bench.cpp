// The renderer on the busiest map, Map 30, seen whole as a hide match shows it: a character
// on every spawn point, every seeker bot's cone, the pickups, the pads and the effects; at
// the sizes the arguments give.
//
// BM_RenderList: our code only, through the null back end: walking the scene into the
// render list and stepping the particles; the time is one frame's. `allocs_per_frame`.
//
// BM_RenderGl: the same frame drawn by the GL back end under Mesa's llvmpipe with two
// raster threads (LP_NUM_THREADS=2 unless set). `frame_ms` is the wall time of a frame up to
// glFinish; `scene_us` our scene walk and particles; `submit_us` the GL back end's CPU time
// on the calling thread (our sorting and buffer filling plus the driver's command
// building); `draw_calls`; `allocs_per_frame` in the render path. Skipped when no GL
// context can be made.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

#include "allocation_counter.h"
#include "host/maps/map_text.h"
#include "host/render/gl_backend.h"
#include "host/render/null_backend.h"
#include "host/render/offscreen.h"
#include "host/render/scene_walk.h"
#include "host/render/showcase.h"

namespace vorla {
namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const std::string kEffects = std::string(VORLA_ASSETS_DIR) + "/effects.json";

std::vector<std::string> Map30() {
    const std::string file = std::string(VORLA_ASSETS_DIR) + "/maps/Map 30.map";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    auto legend = std::make_shared<MapLegend>();
    MapText map;
    if (LoadMapLegend(MapLegendFile(VORLA_ASSETS_DIR), *legend) ||
        ParseMapText(file, text.str(), legend, map))
        return showcase::BusyMap();
    return map.rows;
}

// One frame of the render path, as the frame's render step runs it, timed in its parts.
struct Frame {
    render::RenderList list;
    render::ParticleSystem particles;
    Frame() {
        list.draws.reserve(2048);
        list.blobs.reserve(512);
        list.bursts.reserve(64);
        list.trails.reserve(64);
    }
};

void BM_RenderList(benchmark::State& state) {
    showcase::World w;
    w.Start(std::make_unique<render::NullBackend>());
    w.BuildFromMap(Map30(), kEffects);
    w.PlayEffects();
    Frame f;
    f.particles.SetRecipes({*w.graphics->Particles().Find("FogTrail")});
    long allocs = 0;
    for (auto _ : state) {
        const long before = bench::Allocations();
        render::FillRenderList(*w.rt, false, f.list);
        f.list.dt = 1.0f / 60;
        f.particles.Step(f.list);
        allocs += bench::Allocations() - before;
        benchmark::DoNotOptimize(f.list.draws.data());
    }
    state.counters["draws"] = static_cast<double>(f.list.draws.size());
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderList)->Unit(benchmark::kMicrosecond);

void BM_RenderGl(benchmark::State& state) {
    setenv("LP_NUM_THREADS", "2", 0);
    static std::string error;
    static auto context = render::OffscreenContext::Create(&error);
    if (!context) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    const int kW = static_cast<int>(state.range(1));
    const int kH = static_cast<int>(state.range(2));
    auto backend = render::GlBackend::Create(&error, static_cast<int>(state.range(0)));
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    render::GlBackend* gl = backend.get();
    render::RenderTarget target(kW, kH);
    gl->SetTarget(target.Framebuffer(), kW, kH);
    showcase::World w;
    w.Start(std::move(backend));
    w.BuildFromMap(Map30(), kEffects);
    w.PlayEffects(3);
    Frame f;
    std::vector<render::EffectRecipe> recipes;
    (void)render::LoadEffectRecipes(kEffects, recipes);
    f.particles.SetRecipes(recipes);
    for (auto* e : w.bursts)
        e->Play();
    double scene = 0;
    double submit = 0;
    double wall = 0;
    long allocs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const long before = bench::Allocations();
        const double t0 = ThreadSeconds();
        render::FillRenderList(*w.rt, false, f.list);
        f.list.dt = 1.0f / 60;
        f.particles.Step(f.list);
        const double t1 = ThreadSeconds();
        gl->Draw({f.list, w.graphics->Assets(), w.graphics->Grid(), w.graphics->GridRevision(),
                  f.particles.Instances()});
        const double t2 = ThreadSeconds();
        allocs += bench::Allocations() - before;
        glFinish();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        scene += t1 - t0;
        submit += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = 1e3 * wall / n;
    state.counters["fps"] = wall > 0 ? n / wall : 0;
    state.counters["scene_us"] = 1e6 * scene / n;
    state.counters["submit_us"] = 1e6 * submit / n;
    state.counters["draw_calls"] = gl->LastFrame().drawCalls;
    state.counters["instances"] = gl->LastFrame().instances;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
}
// Arguments: MSAA samples (0 is the default on llvmpipe), width, height.
BENCHMARK(BM_RenderGl)
    ->Args({0, 1280, 720})
    ->Args({4, 1280, 720})
    ->Args({0, 540, 960})
    ->Args({0, 64, 36})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace vorla
