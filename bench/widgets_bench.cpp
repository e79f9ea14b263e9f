// The screens' costs: laying out the busiest screen (a shop page of 30 items, each with an
// icon, a price tag and labels), one whole HUD frame, layout and ImGui drawing, on the CPU,
// and a frame of the key boxes' three chests flying open.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "app/widget_demo.h"
#include "core/widget_rect.h"
#include "core/widget_skeleton.h"
#include "host/anim/skeleton_file.h"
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

// Three chests with every part moving (the opening clip, looped, each at its own moment):
// skeleton parts are drawn afresh every frame, since their sizes change all the time.
void BM_WidgetKeyBoxesFrame(benchmark::State& state) {
    SkeletonLibrary library;
    if (auto e = LoadSkeletons(std::string(VORLA_ASSETS_DIR) + "/skeletons", library)) {
        state.SkipWithError(e->Line().c_str());
        return;
    }
    BenchScreen b;
    SceneObject row("Boxes");
    auto* rowRect = row.AddComponent<WidgetRect>();
    rowRect->size = {470, 170};
    std::vector<std::unique_ptr<SceneObject>> chests;
    std::vector<SkeletonView*> views;
    for (int i = 0; i < 3; ++i) {
        chests.push_back(std::make_unique<SceneObject>("Box" + std::to_string(i)));
        SceneObject& chest = *chests.back();
        chest.SetParent(&row);
        auto* r = chest.AddComponent<WidgetRect>();
        r->size = {144, 170};
        r->offset = {-154.0f + 154.0f * static_cast<float>(i), 0};
        auto* view = chest.AddComponent<SkeletonView>();
        view->SetData(library.Find("chest"));
        view->SetAnimation(0, "open", true);
        view->Advance(0.3f * static_cast<float>(i) + 0.4f);
        views.push_back(view);
    }
    b.screen.roots.push_back(&row);
    ImGuiWidgetDrawer drawer;
    for (int i = 0; i < 3; ++i)
        drawer.Draw(b.layer.Refresh());
    const long before = bench::Allocations();
    for (auto _ : state) {
        for (SkeletonView* v : views)
            v->Advance(1.0f / 60);
        drawer.Draw(b.layer.Refresh());
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(bench::Allocations() - before) /
                                         static_cast<double>(state.iterations());
    state.counters["vertices"] = drawer.LastVertexCount();
}
BENCHMARK(BM_WidgetKeyBoxesFrame);

}  // namespace
}  // namespace vorla
