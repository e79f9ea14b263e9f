// Renders the showcase world offscreen to PNG files, for looking at the renderer's look:
//   vorla_render_demo OUT_DIR
// writes seek_ and hide_ shots at 540x960 and 1280x720, Map 30 as the benchmark draws it, and the
// small seek shot of docs/.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host/maps/map_text.h"
#include "host/render/gl_backend.h"
#include "host/render/offscreen.h"
#include "host/render/showcase.h"

namespace {

// The busiest level, as its file draws it.
std::vector<std::string> Map30() {
    const std::string file = std::string(VORLA_ASSETS_DIR) + "/maps/Map 30.map";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    auto legend = std::make_shared<vorla::MapLegend>();
    auto err = vorla::LoadMapLegend(vorla::MapLegendFile(VORLA_ASSETS_DIR), *legend);
    vorla::MapText map;
    if (!err) err = vorla::ParseMapText(file, text.str(), legend, map);
    if (err) {
        std::fprintf(stderr, "vorla_render_demo: %s\n", err->c_str());
        return vorla::showcase::BusyMap();
    }
    return map.rows;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vorla;
    if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::fprintf(argc == 2 ? stdout : stderr, "usage: vorla_render_demo OUT_DIR\n");
        return argc == 2 ? 0 : 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::string error;
    auto context = render::OffscreenContext::Create(&error);
    if (!context) {
        std::fprintf(stderr, "vorla_render_demo: %s\n", error.c_str());
        return 1;
    }
    struct Shot {
        bool hunt;
        bool busy;
        int w, h;
        bool closeUp = false;  // the effects and characters from near by
    };
    for (auto [hunt, busy, w, h, closeUp] :
         {Shot{true, false, 540, 960}, Shot{true, false, 1280, 720}, Shot{false, false, 540, 960},
          Shot{false, false, 1280, 720}, Shot{false, true, 1280, 720}, Shot{true, false, 360, 640},
          Shot{false, false, 800, 600, true}}) {
        {
            // Shots are looked at closely: smooth edges even on a software rasteriser.
            auto backend = render::GlBackend::Create(&error, 4);
            if (!backend) {
                std::fprintf(stderr, "vorla_render_demo: %s\n", error.c_str());
                return 1;
            }
            render::RenderTarget target(w, h);
            backend->SetTarget(target.Framebuffer(), w, h);
            showcase::World world;
            world.Start(std::move(backend));
            const std::string effects = std::string(VORLA_ASSETS_DIR) + "/effects.json";
            if (busy) {
                world.BuildFromMap(Map30(), effects);
            } else {
                world.Build({.hunt = hunt}, effects);
            }
            if (closeUp) {
                const Vec3 focus = world.hiderInside->Position() + Vec3(0.5f, -0.4f, 0);
                const Vec3 eye = focus + Vec3(0, 3.2f, -3.6f);
                world.camera->SetPositionAndRotation(eye, Quat::LookRotation(focus - eye));
                // The ghost booster's look, on the hider beside the one in the cone.
                SceneObject* ghost = world.hiders[2];
                ghost->SetPosition(world.hiderInside->Position() + Vec3(-1.3f, 0, 0.4f));
                ghost->GetComponent<MeshRenderer>()->SetSharedMaterial(world.ghost);
            }
            world.PlayEffects();
            const std::string name = std::string(closeUp ? "closeup_"
                                                 : busy  ? "busy_"
                                                 : hunt  ? "seek_"
                                                         : "hide_") +
                                     std::to_string(w) + "x" + std::to_string(h) + ".png";
            if (!render::WritePng((out / name).string(), w, h, target.ReadPixels())) {
                std::fprintf(stderr, "vorla_render_demo: %s: cannot be written\n",
                             (out / name).c_str());
                return 1;
            }
            std::printf("%s\n", (out / name).c_str());
        }
    }
    return 0;
}
