// The screens' costs: laying out the busiest screen (a shop page of 30 items, each with an
// icon, a price tag and labels) and one whole HUD frame, layout and ImGui drawing, on the CPU.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "app/widget_demo.h"
#include "host/widgets/widget_drawer.h"
#include "host/widgets/widget_layer.h"

namespace vorla {
namespace {

struct BenchScreen {
    DemoScreen screen;
    WidgetLayer layer{[this](std::vector<SceneObject*>& out) { out = screen.roots; }};
    BenchScreen() { layer.SetWindow({1080, 1920}); }
};

void BM_WidgetLayoutShop(benchmark::State& state) {
    BenchScreen b;
    AddDemoShop(b.screen, 30);
    b.layer.Refresh();
    for (auto _ : state) {
        const WidgetTree& tree = b.layer.Refresh();
        benchmark::DoNotOptimize(tree.Nodes().data());
    }
    state.counters["widgets"] = static_cast<double>(b.layer.Tree().Nodes().size());
}
BENCHMARK(BM_WidgetLayoutShop);

void BM_WidgetHudFrame(benchmark::State& state) {
    BenchScreen b;
    AddDemoHud(b.screen, true);
    ImGuiWidgetDrawer drawer;
    // Warm up: the first frames size the draw lists and the atlas.
    for (int i = 0; i < 3; ++i)
        drawer.Draw(b.layer.Refresh());
    const long before = bench::Allocations();
    for (auto _ : state) {
        drawer.Draw(b.layer.Refresh());
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(bench::Allocations() - before) /
                                         static_cast<double>(state.iterations());
    state.counters["vertices"] = drawer.LastVertexCount();
}
BENCHMARK(BM_WidgetHudFrame);

}  // namespace
}  // namespace vorla
