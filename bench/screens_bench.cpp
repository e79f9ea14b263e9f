// The shipped screens in a running engine, as the program has them: a whole frame of the
// main scene while only the HUD shows (the game's HUD code, the screens' bookkeeping, layout
// and the ImGui draw list, and optionally the GL submit offscreen), and the layout of the
// busiest popup.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <fstream>
#include <string>

#include "allocation_counter.h"
#include "app/game_components.h"
#include "bench_support.h"
#include "core/scene_object.h"
#include "host/input/device_input.h"
#include "host/widgets/runtime_widgets.h"
#include "host/widgets/widget_drawer.h"
#include "ui/ui_manager.h"

namespace vorla {
namespace {

// The main scene without its match: the canvas and its managers.
std::string CanvasScene() {
    std::ifstream in(std::string(VORLA_ASSETS_DIR) + "/scenes/MainScene.json");
    auto scene = nlohmann::json::parse(in);
    nlohmann::json objects = nlohmann::json::array();
    for (auto& o : scene["objects"]) {
        if (o["name"] != "GameManager") objects.push_back(o);
    }
    scene["objects"] = objects;
    return scene.dump();
}

struct Screens {
    ComponentRegistry registry;
    ContentLibrary content{registry};
    bench::NullTrace trace;
    bench::FixedClock clock;
    InputState input;
    DeviceInput devices;
    ImGuiWidgetDrawer drawer;
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<RuntimeWidgets> widgets;

    explicit Screens(bool gl) {
        RegisterGameComponents(registry);
        (void)content.AddScene("MainScene", "MainScene.json", CanvasScene());
        content.MutableSettings().startScene = "MainScene";
        rt = std::make_unique<Runtime>(content, trace, clock, input, RuntimeOptions{});
        std::string error;
        if (gl && !drawer.OpenOffscreen(1080, 1920, error)) ok = false;
        WidgetsOptions options;
        options.window = {1080, 1920};
        options.joystick = "UIManager.Joystick";
        widgets = std::make_unique<RuntimeWidgets>(*rt, drawer, &registry, &devices, options);
        rt->Start();
        rt->RunFrame();
    }
    ~Screens() {
        rt.reset();
        widgets.reset();
    }
    bool ok = true;
};

void HudFrame(benchmark::State& state, bool gl) {
    Screens s(gl);
    if (!s.ok) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    if (UIManager::instance != nullptr) UIManager::instance->ShowPanelInGame();
    // Warm up: the first frames size the draw lists and the atlas.
    for (int i = 0; i < 5; ++i)
        s.rt->RunFrame();
    const long before = bench::Allocations();
    for (auto _ : state) {
        s.rt->RunFrame();
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(bench::Allocations() - before) /
                                         static_cast<double>(state.iterations());
    state.counters["vertices"] = s.drawer.LastVertexCount();
    state.counters["widgets"] = static_cast<double>(s.widgets->Layer().Tree().Nodes().size());
}

void BM_ScreensHudFrame(benchmark::State& state) {
    HudFrame(state, false);
}
BENCHMARK(BM_ScreensHudFrame);

void BM_ScreensHudFrameGl(benchmark::State& state) {
    HudFrame(state, true);
}
BENCHMARK(BM_ScreensHudFrameGl);

// The wheel with its eight prizes over the home panel: the most widgets on screen at once
// among the shipped screens.
void BM_ScreensLayoutSpin(benchmark::State& state) {
    Screens s(false);
    if (UIManager::instance != nullptr) UIManager::instance->OnShowPopupSpin();
    s.rt->RunFrame();
    WidgetLayer& layer = s.widgets->Layer();
    layer.Refresh();
    for (auto _ : state) {
        const WidgetTree& tree = layer.Refresh();
        benchmark::DoNotOptimize(tree.Nodes().data());
    }
    state.counters["widgets"] = static_cast<double>(layer.Tree().Nodes().size());
}
BENCHMARK(BM_ScreensLayoutSpin);

}  // namespace
}  // namespace vorla
