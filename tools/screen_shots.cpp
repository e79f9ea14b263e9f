// Draws every screen of the main scene's canvas offscreen, as the content lays it out, and
// writes one PNG per screen and window shape: vorla_screen_shots OUT_DIR
// The screens are set into each state by hand, as a match would leave them.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/game_components.h"
#include "core/widget_image.h"
#include "core/widget_label.h"
#include "core/widget_rect.h"
#include "core/widget_skeleton.h"
#include "host/anim/skeleton_file.h"
#include "host/scene/content.h"
#include "host/widgets/sprites.h"
#include "host/widgets/widget_drawer.h"
#include "host/widgets/widget_layer.h"

using namespace vorla;

namespace {

struct Shot {
    const char* name;
    std::function<void(SceneObject& canvas)> set;
};

SceneObject* At(SceneObject& canvas, const char* path) {
    SceneObject* o = canvas.FindChild(path);
    if (o == nullptr) std::fprintf(stderr, "vorla_screen_shots: no %s in the canvas\n", path);
    return o;
}
void Show(SceneObject& canvas, const char* path, bool shown = true) {
    if (SceneObject* o = At(canvas, path)) o->SetActive(shown);
}
void Say(SceneObject& canvas, const char* path, const std::string& text) {
    if (SceneObject* o = At(canvas, path)) {
        if (auto* l = o->GetComponent<Label>()) l->text = text;
    }
}
void Fill(SceneObject& canvas, const char* path, float amount) {
    if (SceneObject* o = At(canvas, path)) {
        if (auto* i = o->GetComponent<Image>()) i->SetFillAmount(amount);
    }
}

void Home(SceneObject& c) {
    Show(c, "PanelStart");
    Say(c, "PanelStart/Gold/Value", "1250");
    Say(c, "PanelStart/Level", "LEVEL 7");
    if (SceneObject* k = At(c, "PanelStart/Keys/Key2"))
        k->GetComponent<Image>()->color = {0.5f, 0.5f, 0.5f, 1};
}
void Hud(SceneObject& c) {
    Show(c, "PanelInGame");
    Show(c, "Joystick");
    Say(c, "PanelInGame/Gold/Value", "1250");
    Say(c, "PanelInGame/Clock", "00:05");
    if (SceneObject* k = At(c, "PanelInGame/Clock")) k->GetComponent<Label>()->color = {1, 0, 0, 1};
    for (int i = 0; i < 8; ++i) {
        const std::string p = "PanelInGame/Hiders/Hider" + std::to_string(i);
        SceneObject* icon = c.FindChild(p);
        icon->SetActive(i < 5);
        icon->GetComponent<Image>()->sprite = i < 2 ? "hider_caught" : "hider_free";
    }
    Fill(c, "PanelInGame/Boosters/Speed/Fill", 0.7f);
    Fill(c, "PanelInGame/Boosters/Ghost/Fill", 0.3f);
    Show(c, "PanelInGame/Boosters/SpeedX2", false);
}

const std::vector<Shot> kShots = {
    {"home", Home},
    {"hud",
     [](SceneObject& c) {
         Hud(c);
         Say(c, "PanelInGame/Ready", "TIME TO HIDE 3");
     }},
    {"hud-running",
     [](SceneObject& c) {
         Hud(c);
         Show(c, "PanelInGame/Ready", false);
     }},
    {"mode",
     [](SceneObject& c) {
         Home(c);
         Show(c, "PanelStart", false);
         Show(c, "PopupSelectMode");
     }},
    {"lose",
     [](SceneObject& c) {
         Hud(c);
         Show(c, "PanelInGame/Ready", false);
         Show(c, "Joystick", false);
         Show(c, "PopupLose");
         Fill(c, "PopupLose/Card/Revive/Ring", 0.4f);
     }},
    {"lose-replay",
     [](SceneObject& c) {
         Hud(c);
         Show(c, "PanelInGame/Ready", false);
         Show(c, "Joystick", false);
         Show(c, "PopupLose");
         Show(c, "PopupLose/Card/Revive", false);
         Say(c, "PopupLose/Card/Close/Face/Text", "REPLAY!");
     }},
    {"win",
     [](SceneObject& c) {
         Hud(c);
         Show(c, "PanelInGame/Ready", false);
         Show(c, "Joystick", false);
         Show(c, "PopupWin");
         Show(c, "PopupWin/Card/Reward/ClaimSkin", false);
         Show(c, "PopupWin/Card/Reward/Cancel", false);
         Say(c, "PopupWin/Card/Reward/Percent", "60%");
         Fill(c, "PopupWin/Card/Reward/Fill", 0.6f);
     }},
    {"win-skin",
     [](SceneObject& c) {
         Hud(c);
         Show(c, "PanelInGame/Ready", false);
         Show(c, "Joystick", false);
         Show(c, "PopupWin");
         Show(c, "PopupWin/Card/ClaimX3", false);
         Show(c, "PopupWin/Card/Claim", false);
         Say(c, "PopupWin/Card/Reward/Percent", "100%");
         Fill(c, "PopupWin/Card/Reward/Fill", 1);
     }},
    {"spin",
     [](SceneObject& c) {
         Home(c);
         Show(c, "PopupSpin");
         if (SceneObject* w = At(c, "PopupSpin/Wheel")) w->GetComponent<WidgetRect>()->angle = 20;
         const char* golds[] = {"", "200", "300", "", "400", "450", "", "600"};
         for (int i = 0; i < 8; ++i) {
             const std::string slot = "PopupSpin/Wheel/Slot" + std::to_string(i);
             Say(c, (slot + "/Value").c_str(), golds[i]);
             if (golds[i][0] == 0) {
                 c.FindChild(slot + "/Icon")->GetComponent<Image>()->sprite = "tab_hat";
                 c.FindChild(slot + "/Value")->SetActive(false);
             }
         }
         Show(c, "PopupSpin/Reward", false);
     }},
    {"spin-prize",
     [](SceneObject& c) {
         Home(c);
         Show(c, "PopupSpin");
         Show(c, "PopupSpin/Reward");
     }},
    {"settings",
     [](SceneObject& c) {
         Home(c);
         Show(c, "PopupSetting");
         Say(c, "PopupSetting/Card/Music/Face/Text", "MUSIC OFF");
     }},
    {"rate",
     [](SceneObject& c) {
         Home(c);
         Show(c, "PopupRate");
     }},
    {"debug",
     [](SceneObject& c) {
         Home(c);
         Show(c, "PanelStart/DebugPanel/DebugForm");
     }},
};

// The key boxes: every chest waiting, one flying open beside one opened before, the prize.
// The chests' clips are set to the moment each picture shows.
SkeletonView* Chest(SceneObject& c, int box) {
    SceneObject* o = At(c, ("PopupBox/Card/Boxes/Box" + std::to_string(box)).c_str());
    return o != nullptr ? o->GetComponent<SkeletonView>() : nullptr;
}
void Boxes(SceneObject& c, int keys) {
    Home(c);
    Show(c, "PopupBox");
    Show(c, "PopupBox/Reward", false);
    Show(c, "PopupBox/Card/GetKey", keys == 0);
    Show(c, "PopupBox/Card/Hint", keys > 0);
    Say(c, "PopupBox/Card/GetKey/Face/Text", "3/3");
    for (int i = 0; i < 3; ++i) {
        SceneObject* k = At(c, ("PopupBox/Card/Keys/Key" + std::to_string(i)).c_str());
        if (k != nullptr) k->GetComponent<Image>()->color = i < keys ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1};
    }
}
void OpenChest(SceneObject& c, int box, float seconds) {
    if (SkeletonView* v = Chest(c, box)) {
        v->SetAnimation(0, "open", false);
        v->Advance(seconds);
        v->Object().GetComponent<Button>()->interactable = false;
    }
}
std::vector<Shot> BoxShots() {
    return {
        {"boxes",
         [](SceneObject& c) {
             Boxes(c, 0);
             // The idle clip at three moments, as the row breathes live; the last twinkles.
             const float moments[] = {0, 0.5f, 1.62f};
             for (int i = 0; i < 3; ++i) {
                 if (SkeletonView* v = Chest(c, i)) v->Advance(moments[i]);
             }
         }},
        {"boxes-opening",
         [](SceneObject& c) {
             Boxes(c, 1);
             OpenChest(c, 0, 1.0f);
             OpenChest(c, 1, 0.64f);
         }},
        {"boxes-opened",
         [](SceneObject& c) {
             Boxes(c, 1);
             OpenChest(c, 0, 1.0f);
             OpenChest(c, 1, 1.0f);
             Show(c, "PopupBox/Reward");
             Say(c, "PopupBox/Reward/Card/Value", "125");
         }},
    };
}

// Content builds without the runtime, so nothing finds its skeleton by itself: each view
// gets it here and starts the clip its fields name.
void BindSkeletons(SceneObject& o, const SkeletonLibrary& library) {
    if (auto* v = o.GetComponent<SkeletonView>()) {
        v->SetData(library.Find(v->skeleton));
        if (!v->animation.empty()) v->SetAnimation(0, v->animation, v->loop);
    }
    for (SceneObject* child : o.Children())
        BindSkeletons(*child, library);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorla_screen_shots OUT_DIR\n");
        return 2;
    }
    ComponentRegistry registry;
    RegisterGameComponents(registry);
    ContentLibrary content(registry);
    // The canvas alone: the match beside it names actors this program does not build.
    const std::string file = std::string(VORLA_ASSETS_DIR) + "/scenes/MainScene.json";
    std::optional<std::string> text = ReadFile(file);
    if (!text) {
        std::fprintf(stderr, "vorla_screen_shots: %s: cannot read\n", file.c_str());
        return 1;
    }
    auto scene = nlohmann::json::parse(*text, nullptr, false);
    nlohmann::json kept = nlohmann::json::array();
    for (auto& o : scene["objects"]) {
        if (o["name"] == "Canvas") kept.push_back(o);
    }
    scene["objects"] = kept;
    if (auto e = content.AddScene("MainScene", file, scene.dump())) {
        std::fprintf(stderr, "%s\n", e->Line().c_str());
        return 1;
    }
    SkeletonLibrary skeletons;
    if (auto e = LoadSkeletons(std::string(VORLA_ASSETS_DIR) + "/skeletons", skeletons)) {
        std::fprintf(stderr, "%s\n", e->Line().c_str());
        return 1;
    }
    std::vector<Shot> shots = kShots;
    for (Shot& shot : BoxShots())
        shots.push_back(std::move(shot));
    std::filesystem::create_directories(argv[1]);
    for (Vec2 size : {Vec2{540, 960}, Vec2{960, 540}}) {
        // One drawer per window shape: a drawer opens one surface in its life.
        ImGuiWidgetDrawer drawer;
        if (auto e = drawer.LoadFonts(DefaultFontDir())) std::fprintf(stderr, "%s\n", e->c_str());
        const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        std::string error;
        if (!drawer.OpenOffscreen(w, h, error)) {
            std::fprintf(stderr, "vorla_screen_shots: %s\n", error.c_str());
            return 1;
        }
        for (const Shot& shot : shots) {
            BuiltObjects built;
            if (auto e = content.Build(*content.Scene("MainScene"), built)) {
                std::fprintf(stderr, "%s\n", e->Line().c_str());
                return 1;
            }
            SceneObject* canvas = nullptr;
            for (SceneObject* r : built.roots) {
                if (r->name == "Canvas") canvas = r;
            }
            // Everything starts hidden; each shot shows what its state shows.
            for (SceneObject* child : canvas->Children()) {
                if (child->name != "UIManager") child->SetActive(false);
            }
            BindSkeletons(*canvas, skeletons);
            shot.set(*canvas);
            SceneObject sky("Sky");
            auto* r = sky.AddComponent<WidgetRect>();
            r->anchorMin = {0, 0};
            r->anchorMax = {1, 1};
            r->size = {0, 0};
            sky.AddComponent<Image>()->color = {0.50f, 0.78f, 0.98f, 1};
            std::vector<SceneObject*> roots{&sky, canvas};
            WidgetLayer layer([&](std::vector<SceneObject*>& out) { out = roots; });
            layer.SetWindow(size);
            drawer.Draw(layer.Refresh());
            std::vector<uint8_t> rgba;
            drawer.Surface()->ReadPixels(rgba);
            const std::string out = std::string(argv[1]) + "/" + shot.name +
                                    (w > h ? "-landscape" : "-portrait") + ".png";
            if (auto e = WritePng(out, w, h, rgba)) {
                std::fprintf(stderr, "vorla_screen_shots: %s\n", e->c_str());
                return 1;
            }
        }
    }
    return 0;
}
