// Costs of the frame loop itself, with no game content: what every frame pays.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include "core/component.h"
#include "core/scene_object.h"
#include "host/input/input_state.h"
#include "host/scene/content.h"
#include "host/scene/runtime.h"

namespace vorla {
namespace {

class Spinner final : public Component {
public:
    // Does as little as a tick can while still moving its object, so the loop's own cost
    // dominates.
    void Tick() override { Object().SetLocalPosition(Object().LocalPosition() + Vec3(1, 0, 0)); }
};

void BM_FrameWithTickingObjects(benchmark::State& state) {
    bench::EmptyRuntime world;
    Runtime& rt = *world.rt;
    rt.Start();
    rt.RunFrame();
    for (int64_t i = 0; i < state.range(0); ++i)
        rt.CreateObject("o")->AddComponent<Spinner>();
    // The objects' first frame runs here, so the timed frames measure steady ticking only.
    rt.RunFrame();
    for (auto _ : state)
        rt.RunFrame();
    // Counts one item per object per frame, so the runs with 100 and 1000 objects can be compared
    // by their rate.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithTickingObjects)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace vorla
