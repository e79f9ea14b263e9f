// The model builder runs at start-up: the whole catalogue must be meshed in under 300 ms.
// Posing runs every frame for every character and must not touch the heap.
#include <benchmark/benchmark.h>

#include <vector>

#include "allocation_counter.h"
#include "host/models/catalogue.h"
#include "host/models/pose.h"
#include "host/platform/app.h"

namespace vorla {
namespace {

using namespace models;

// threads: 0 is what start-up uses, as many as the machine offers up to 8.
void BM_BuildCatalogue(benchmark::State& state) {
    const auto dir = DefaultAssetsDir() / "models";
    size_t triangles = 0;
    for (auto _ : state) {
        ModelCache cache;
        Catalogue c;
        if (auto e = LoadCatalogue(dir, cache, c, static_cast<unsigned>(state.range(0)))) {
            state.SkipWithError(e->Line().c_str());
            return;
        }
        triangles = 0;
        for (const auto* group : {&c.seekers, &c.bodies, &c.hats, &c.props}) {
            for (const auto& m : *group)
                triangles += m->TriangleCount();
        }
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_BuildCatalogue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PoseCharacter(benchmark::State& state) {
    ModelCache cache;
    Catalogue c;
    if (auto e = LoadCatalogue(DefaultAssetsDir() / "models", cache, c)) {
        state.SkipWithError(e->Line().c_str());
        return;
    }
    const Model& m = *c.seekers.front();
    std::vector<BonePose> local(m.bones.size());
    std::vector<Affine> world(m.bones.size());
    float t = 0;
    const long before = bench::Allocations();
    for (auto _ : state) {
        t += 1.0f / 60;
        PoseBones(m, Clip::Run, t, 0.6f, local);
        ComposeBones(m, local, world);
        benchmark::DoNotOptimize(world.data());
    }
    state.counters["allocs_per_pose"] = static_cast<double>(bench::Allocations() - before) /
                                        static_cast<double>(state.iterations());
}
BENCHMARK(BM_PoseCharacter);

}  // namespace
}  // namespace vorla
