// Draws the widget demo screens offscreen and writes them as PNG pictures, to look at the
// game's widgets without playing: vorla_widget_sheet OUT.png [WIDTHxHEIGHT]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/widget_demo.h"
#include "core/widget_image.h"
#include "core/widget_rect.h"
#include "host/widgets/sprites.h"
#include "host/widgets/widget_drawer.h"
#include "host/widgets/widget_layer.h"

// The exit code tells a script what went wrong: 2 for a bad command line, 1 when the offscreen
// surface cannot be opened or the picture cannot be written, 0 otherwise, including when help is
// asked for.
int main(int argc, char** argv) {
    using namespace vorla;
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fprintf(argc < 2 ? stderr : stdout,
                     "usage: vorla_widget_sheet OUT.png [WIDTHxHEIGHT] [sheet|hud|shop|spin "
                     "[ANGLE]|icons|icon NAME]\n");
        return argc < 2 ? 2 : 0;
    }
    int w = 540, h = 960;
    // Both numbers must be read, so "540" alone is refused, while text after the second number is
    // ignored: "540x960abc" gives 540 by 960.
    if (argc >= 3 && std::sscanf(argv[2], "%dx%d", &w, &h) != 2) {
        std::fprintf(stderr, "vorla_widget_sheet: %s: expected WIDTHxHEIGHT\n", argv[2]);
        return 2;
    }
    if (w < 16 || h < 16 || w > 8192 || h > 8192) {
        std::fprintf(stderr, "vorla_widget_sheet: %s: size out of range (16 to 8192)\n", argv[2]);
        return 2;
    }
    const std::string what = argc >= 4 ? argv[3] : "sheet";
    DemoScreen screen;
    SceneObject* backdrop = screen.Make("Backdrop", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    backdrop->AddComponent<Image>()->color = {0.50f, 0.78f, 0.98f, 1};
    const bool landscape = w > h;
    if (what == "shop") {
        AddDemoShop(screen, 30);
    } else if (what == "icon" && argc >= 5) {
        // Without a NAME this branch is skipped and, as for an unknown word, the whole sheet is
        // drawn.
        SceneObject* big = screen.At("Icon", nullptr, {0.5f, 0.5f}, {}, {500, 500});
        big->AddComponent<Image>()->sprite = argv[4];
    } else if (what == "spin") {
        // An ANGLE that does not start with a number reads as 0, not as the default of 10 degrees.
        AddDemoWheel(screen, argc >= 5 ? std::strtof(argv[4], nullptr) : 10);
    } else if (what == "icons") {
        std::vector<std::string> names;
        for (auto n : IconNames())
            names.emplace_back(n);
        AddDemoIcons(screen, names);
    } else if (what == "hud") {
        AddDemoHud(screen, true);
    } else {
        AddDemoHud(screen, false);
        AddDemoPopup(screen, landscape);
        AddDemoCatalogue(screen, landscape);
    }
    // The layer's callback holds `screen` by reference, so the screen is declared first and
    // outlives the layer.
    WidgetLayer layer([&](std::vector<SceneObject*>& out) { out = screen.roots; });
    layer.SetWindow({static_cast<float>(w), static_cast<float>(h)});
    ImGuiWidgetDrawer drawer;
    // A font failure is only reported and the picture is still drawn, whereas a missing surface
    // ends the run, as there would be no pixels to read.
    if (auto e = drawer.LoadFonts(DefaultFontDir())) std::fprintf(stderr, "%s\n", e->c_str());
    std::string error;
    if (!drawer.OpenOffscreen(w, h, error)) {
        std::fprintf(stderr, "vorla_widget_sheet: %s\n", error.c_str());
        return 1;
    }
    drawer.Draw(layer.Refresh());
    std::vector<uint8_t> rgba;
    drawer.Surface()->ReadPixels(rgba);
    if (auto e = WritePng(argv[1], w, h, rgba)) {
        std::fprintf(stderr, "vorla_widget_sheet: %s\n", e->c_str());
        return 1;
    }
    return 0;
}
