// The skin shop, the busiest screen: its real canvas with a tab of thirteen cards laid out
// and drawn as a frame would, and the start-up cost of the skins' pictures.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "allocation_counter.h"
#include "app/game_components.h"
#include "host/models/catalogue.h"
#include "host/render/model_meshes.h"
#include "host/render/offscreen.h"
#include "host/render/skin_pictures.h"
#include "host/scene/content.h"
#include "host/widgets/widget_drawer.h"
#include "host/widgets/widget_layer.h"

namespace vorla {
namespace {

// The main scene's canvas with the shop open on its body tab, built as content builds it.
struct ShopCanvas {
    ComponentRegistry registry;
    ContentLibrary content{registry};
    BuiltObjects canvas;
    std::vector<BuiltObjects> cards;
    std::vector<SceneObject*> roots;
    WidgetLayer layer{[this](std::vector<SceneObject*>& out) { out = roots; }};
    bool ok = false;

    ShopCanvas() {
        RegisterGameComponents(registry);
        const std::string dir = VORLA_ASSETS_DIR;
        auto scene = nlohmann::json::parse(*ReadFile(dir + "/scenes/MainScene.json"));
        nlohmann::json kept = nlohmann::json::array();
        for (auto& o : scene["objects"]) {
            if (o["name"] == "Canvas") kept.push_back(o);
        }
        scene["objects"] = kept;
        if (content.AddScene("MainScene", "MainScene.json", scene.dump())) return;
        const std::string card = dir + "/templates/SkinCard.json";
        if (content.AddTemplate("SkinCard", card, *ReadFile(card))) return;
        if (content.Build(*content.Scene("MainScene"), canvas)) return;
        SceneObject* root = canvas.roots.front();
        for (SceneObject* child : root->Children())
            child->SetActive(child->name == "PopupSkin" || child->name == "UIManager");
        SceneObject* list = root->FindChild("PopupSkin/Card/List");
        for (int i = 0; i < 13; ++i) {
            if (content.Build(*content.Template("SkinCard"), cards.emplace_back())) return;
            cards.back().roots.front()->SetParent(list, false);
        }
        roots = {root};
        layer.SetWindow({1080, 1920});
        ok = true;
    }
};

void BM_ShopLayout(benchmark::State& state) {
    ShopCanvas shop;
    if (!shop.ok) {
        state.SkipWithError("the shop's content did not build");
        return;
    }
    shop.layer.Refresh();
    for (auto _ : state) {
        const WidgetTree& tree = shop.layer.Refresh();
        benchmark::DoNotOptimize(tree.Nodes().data());
    }
    state.counters["widgets"] = static_cast<double>(shop.layer.Tree().Nodes().size());
}
BENCHMARK(BM_ShopLayout);

void BM_ShopFrame(benchmark::State& state) {
    ShopCanvas shop;
    if (!shop.ok) {
        state.SkipWithError("the shop's content did not build");
        return;
    }
    ImGuiWidgetDrawer drawer;
    for (int i = 0; i < 3; ++i)
        drawer.Draw(shop.layer.Refresh());
    const long before = bench::Allocations();
    for (auto _ : state) {
        drawer.Draw(shop.layer.Refresh());
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(bench::Allocations() - before) /
                                         static_cast<double>(state.iterations());
    state.counters["vertices"] = drawer.LastVertexCount();
}
BENCHMARK(BM_ShopFrame);

// All 27 pictures at a size, on Mesa's software GL with two threads, as a run draws them:
// a fresh back end each time, whose first draws build its shaders and upload the meshes.
// `picture_ms` is one picture's share, near what the shop's preview costs a frame at 512.
void BM_SkinPortraits(benchmark::State& state) {
    setenv("LP_NUM_THREADS", "2", 0);
    static std::string error;
    static auto context = render::OffscreenContext::Create(&error);
    if (!context) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    static models::ModelCache cache;
    static models::Catalogue catalogue;
    if (catalogue.bodies.empty())
        (void)models::LoadCatalogue(std::string(VORLA_ASSETS_DIR) + "/models", cache, catalogue);
    render::RenderAssets assets;
    render::AddCatalogueMeshes(catalogue, assets);
    render::DefineStandardMaterials(assets);
    const int side = static_cast<int>(state.range(0));
    double wall = 0;
    size_t count = 1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto pictures = render::SkinPictures::Create(&error);
        pictures->DrawPortraits(catalogue, assets, side);
        glFinish();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        count = pictures->PictureCount();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["startup_ms"] = 1e3 * wall / n;
    state.counters["picture_ms"] = 1e3 * wall / n / static_cast<double>(count);
}
BENCHMARK(BM_SkinPortraits)->Arg(512)->Arg(256)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorla
