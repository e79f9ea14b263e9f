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
#include "core/widget_button.h"
#include "core/widget_grid.h"
#include "core/widget_image.h"
#include "core/widget_label.h"
#include "core/widget_rect.h"
#include "core/widget_skeleton.h"
#include "host/anim/skeleton_file.h"
#include "host/models/catalogue.h"
#include "host/models/model_cache.h"
#include "host/render/model_meshes.h"
#include "host/render/skin_pictures.h"
#include "host/scene/content.h"
#include "host/widgets/demo_ad_painter.h"
#include "host/widgets/demo_ads.h"
#include "host/widgets/sprites.h"
#include "host/widgets/widget_drawer.h"
#include "host/widgets/widget_layer.h"
#include "ui/popup_skin.h"
#include "ui/ui_skin_element.h"

using namespace vorla;

namespace {

// The demo ads over a screen: what to show, and how long it has been up.
struct AdState {
    // Set apart from the full-screen ad, so one shot can carry both: the interstitial and rewarded
    // shots also keep the banner on.
    bool banner = false;
    AdKind show = AdKind::Banner;  // Banner: no full-screen ad
    // Becomes the ads' clock after Show has run at time 0, so it is the age of the full-screen ad.
    // The two interstitial shots differ in this alone, 1.2 against 3.5.
    double seconds = 0;
};

// One picture. The name becomes the stem of the PNG's file name, so two shots must not share one.
// It is a bare pointer, so its text has to outlive the shot, as the string literals used here do.
struct Shot {
    const char* name;
    std::function<void(SceneObject& canvas)> set;
    // The default asks for neither a banner nor a full-screen ad, so most shots leave it out.
    AdState ad = {};
};

// The answers of a shot's ads go nowhere: only their looks matter here.
struct Nowhere final : AdOutcomes {
    void Post(AdResult, double) override {}
};

// A path that no longer matches the content is reported on stderr and gives null. The run goes on
// and the PNG is still written, so a renamed widget shows up as a message and not as a failed exit
// code.
SceneObject* At(SceneObject& canvas, const char* path) {
    SceneObject* o = canvas.FindChild(path);
    if (o == nullptr) std::fprintf(stderr, "vorla_screen_shots: no %s in the canvas\n", path);
    return o;
}
// Changes the one object at the path. main hides just the canvas's direct children, so a nested
// part keeps the state the content gave it; that is why shots switch nested parts off as well as
// on.
void Show(SceneObject& canvas, const char* path, bool shown = true) {
    if (SceneObject* o = At(canvas, path)) o->SetActive(shown);
}
// A missing object is reported by At, but an object without a Label is passed over silently.
void Say(SceneObject& canvas, const char* path, const std::string& text) {
    if (SceneObject* o = At(canvas, path)) {
        if (auto* l = o->GetComponent<Label>()) l->text = text;
    }
}
// Like Say, this is silent when the object is there but has no Image. The amounts are fractions,
// with 1 for full.
void Fill(SceneObject& canvas, const char* path, float amount) {
    if (SceneObject* o = At(canvas, path)) {
        if (auto* i = o->GetComponent<Image>()) i->SetFillAmount(amount);
    }
}

// The base state for the menu shots. It switches PanelStart on, so a shot that wants the panel
// hidden has to do so after calling this.
void Home(SceneObject& c) {
    Show(c, "PanelStart");
    Say(c, "PanelStart/Gold/Value", "1250");
    Say(c, "PanelStart/Level", "LEVEL 7");
    if (SceneObject* k = At(c, "PanelStart/Keys/Key2"))
        k->GetComponent<Image>()->color = {0.5f, 0.5f, 0.5f, 1};
}
// The base state for the match shots. It leaves the Ready text as the content has it, so each shot
// that starts from here either writes that text or hides it. The popup shots also switch off the
// joystick shown here.
void Hud(SceneObject& c) {
    Show(c, "PanelInGame");
    Show(c, "Joystick");
    Say(c, "PanelInGame/Gold/Value", "1250");
    Say(c, "PanelInGame/Clock", "00:05");
    if (SceneObject* k = At(c, "PanelInGame/Clock")) k->GetComponent<Label>()->color = {1, 0, 0, 1};
    // With these limits icons 0 and 1 are caught, 2 to 4 are free, and 5 to 7 are hidden, though
    // they still get a sprite.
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

// The shots that need nothing beyond the canvas. Their functions capture nothing, so they can sit
// in a constant; main copies the list before adding the box and shop shots.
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
    {"alerts",
     [](SceneObject& c) {
         Hud(c);
         Show(c, "PanelInGame/Ready", false);
         Show(c, "ChaseAlerts");
         // A seeker just started the chase from the left, mid-pulse; two more off screen.
         auto put = [&](const char* path, Vec2 at, float angle, const char* turned) {
             SceneObject* o = At(c, path);
             if (o == nullptr) return;
             o->SetActive(true);
             auto* r = o->GetComponent<WidgetRect>();
             // Equal anchors pin the widget to one point, given as a fraction of its parent, so
             // the same numbers hold for the portrait and the landscape window. {0.07, 0.55} is 7%
             // of the way across.
             r->anchorMin = r->anchorMax = at;
             if (SceneObject* t = turned ? o->FindChild(turned) : o)
                 t->GetComponent<WidgetRect>()->angle = angle;
         };
         // With no child named, the pulse itself is turned. For the arrows just the Wedge child
         // turns, and whatever else the arrow holds keeps its angle.
         put("ChaseAlerts/Pulse", {0, 0.55f}, 180, nullptr);
         if (SceneObject* p = At(c, "ChaseAlerts/Pulse")) {
             // Writes the alpha alone, 0.7 * 0.45 = 0.315, and keeps the colour the content gave
             // the pulse.
             p->GetComponent<Image>()->color.a = 0.7f * 0.45f;
             p->GetComponent<WidgetRect>()->scale = 1.1f;
         }
         // Shares the pulse's 0.55 and its angle of 180, so both mark the same seeker. Move one
         // and the other has to follow.
         put("ChaseAlerts/Arrows/Arrow0", {0.07f, 0.55f}, 180, "Wedge");
         put("ChaseAlerts/Arrows/Arrow1", {0.9f, 0.2f}, -35, "Wedge");
         put("ChaseAlerts/Arrows/Arrow2", {0.6f, 0.9f}, 80, "Wedge");
     }},
    {"mode",
     [](SceneObject& c) {
         Home(c);
         // Has to follow Home, which switches this panel on.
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
         // The difference from the shot before: the revive offer is gone, and the close button
         // takes a new text.
         Show(c, "PopupLose/Card/Revive", false);
         Say(c, "PopupLose/Card/Close/Face/Text", "REPLAY!");
     }},
    {"win",
     [](SceneObject& c) {
         Hud(c);
         Show(c, "PanelInGame/Ready", false);
         Show(c, "Joystick", false);
         Show(c, "PopupWin");
         // This shot and win-skin hide opposite pairs of buttons on the same card: here ClaimSkin
         // and Cancel go, there ClaimX3 and Claim. A new button on the card needs a choice in
         // both.
         Show(c, "PopupWin/Card/Reward/ClaimSkin", false);
         Show(c, "PopupWin/Card/Reward/Cancel", false);
         // The text and the fill are set separately and nothing ties them together, so 60% here
         // must be matched by 0.6 below.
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
         // A new player's wheel: the three lowest hats not owned yet sit in the skin slots.
         const char* golds[] = {"", "200", "300", "", "400", "450", "", "600"};
         // Moves on only when a skin slot is filled, so the hats are numbered from 1 in slot
         // order, wherever those slots fall on the wheel.
         int hat = 1;
         for (int i = 0; i < 8; ++i) {
             const std::string slot = "PopupSpin/Wheel/Slot" + std::to_string(i);
             Say(c, (slot + "/Value").c_str(), golds[i]);
             // A text whose first character is the terminator marks a skin slot: it gets a hat
             // icon, and its gold value is hidden. The other slots keep the icon from the content.
             if (golds[i][0] == 0) {
                 SceneObject* icon = c.FindChild(slot + "/Icon");
                 icon->GetComponent<Image>()->sprite = "skin_hat_" + std::to_string(hat++);
                 icon->GetComponent<WidgetRect>()->size = {200, 200};  // as the wheel sets it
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
    {"controls",
     [](SceneObject& c) {
         Home(c);
         Show(c, "PopupSetting");
         // The card and the key page are two faces of the same popup, so one is hidden when the
         // other is shown.
         Show(c, "PopupSetting/Card", false);
         Show(c, "PopupSetting/Controls");
         // As the page shows the default keys, waiting for the new key of Left's first slot.
         const char* keys[6][2] = {{"W", "UP ARROW"},   {"S", "DOWN ARROW"}, {"...", "LEFT ARROW"},
                                   {"D", "RIGHT ARROW"}, {"SPACE", "-"},     {"ESCAPE", "-"}};
         // Runs parallel to keys: row r here is labelled by keys[r], so both tables must keep the
         // same order and length.
         const char* rows[6] = {"Up", "Down", "Left", "Right", "Space", "Escape"};
         // For r = 2 and k = 0 the path ends in Rows/Left/Key0/Face/Text and the text is the three
         // dots of the waiting slot.
         for (int r = 0; r < 6; ++r)
             for (int k = 0; k < 2; ++k)
                 Say(c,
                     ("PopupSetting/Controls/Rows/" + std::string(rows[r]) + "/Key" +
                      std::to_string(k) + "/Face/Text")
                         .c_str(),
                     keys[r][k]);
         // Highlights the slot that holds the dots in the table above; to show another slot
         // waiting, change both places.
         if (SceneObject* o = At(c, "PopupSetting/Controls/Rows/Left/Key0"))
             o->GetComponent<Image>()->color = {1.0f, 0.62f, 0.16f, 1};
         Say(c, "PopupSetting/Controls/Title", "PRESS A KEY (ESC CANCELS)");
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
    {"ad-banner",
     [](SceneObject& c) {
         Hud(c);
         Show(c, "PanelInGame/Ready", false);
     },
     {true}},
    {"ad-banner-home", Home, {true}},
    {"ad-interstitial", Home, {true, AdKind::Interstitial, 1.2}},
    {"ad-interstitial-close", Home, {true, AdKind::Interstitial, 3.5}},
    {"ad-rewarded",
     [](SceneObject& c) {
         Hud(c);
         Show(c, "PanelInGame/Ready", false);
         Show(c, "Joystick", false);
         Show(c, "PopupWin");
     },
     {true, AdKind::Rewarded, 2.3}},
};

// The skin shop, one shot per tab, its cards made from the card template as the shop makes
// them: owned and worn, owned, locked, and locked with videos part-watched.
void ShopShots(std::vector<Shot>& shots, const ContentLibrary& content) {
    // What one tab shows. prices and videos are parallel, entry i belonging to skin i + 1, and
    // must be equally long, because the loop over prices also indexes videos. worn, owned and
    // watchedId hold skin ids counted from 1, not indexes.
    struct Tab {
        const char* name;
        const char* button;
        const char* sprite;
        std::vector<int> prices, videos;
        int worn;
        std::vector<int> owned;
        int watchedId, watched;
        const char* preview;
    };
    // Static because the shots keep a reference to their tab and run after this function has
    // returned.
    static const std::vector<Tab> tabs = {
        {"shop-bodies",
         "Body",
         "skin_body_",
         {1000, 1000, 1000, 1000, 1400, 1400, 1600, 1600, 1800, 1800, 2000, 2000, 2000},
         {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3},
         3,
         {1, 3, 4},
         5,
         1,
         "skin_body_3"},
        {"shop-hats",
         "Hat",
         "skin_hat_",
         {1000, 1200, 1200, 1400, 1400, 1600, 1600, 1800, 2000, 2000},
         {1, 1, 2, 2, 2, 2, 3, 2, 3, 3},
         2,
         {2, 5},
         3,
         1,
         "skin_hat_2"},
        {"shop-seekers",
         "Seeker",
         "skin_seeker_",
         {3000, 3000, 3500, 3500},
         {5, 5, 6, 6},
         1,
         {1},
         2,
         3,
         "skin_seeker_1"},
    };
    for (const Tab& tab : tabs) {
        // The shot also holds the content library by reference and builds cards from it when it
        // runs, so the library must outlive the list of shots.
        shots.push_back(
            {tab.name, [&tab, &content](SceneObject& c) {
                 Home(c);
                 Show(c, "PopupSkin");
                 Say(c, "PopupSkin/Card/Gold/Value", "2450");
                 for (const char* t : {"Hat", "Body", "Seeker"}) {
                     const std::string path = std::string("PopupSkin/Card/Tabs/") + t;
                     // Exactly one tab matches. Its button is opaque with dark text; the others
                     // get alpha 0, which leaves white text with no button behind it.
                     const bool open = std::string(t) == tab.button;
                     if (SceneObject* b = At(c, path.c_str()))
                         b->GetComponent<Image>()->color = {1, 1, 1, open ? 1.0f : 0.0f};
                     if (SceneObject* l = At(c, (path + "/Face/Text").c_str()))
                         l->GetComponent<Label>()->color =
                             open ? Color{0.21f, 0.13f, 0.31f, 1} : Color{1, 1, 1, 1};
                 }
                 if (SceneObject* v = At(c, "PopupSkin/Card/Preview/View"))
                     v->GetComponent<Image>()->sprite = tab.preview;
                 SceneObject* list = At(c, "PopupSkin/Card/List");
                 const Blueprint* card = content.Template("SkinCard");
                 // Without the list or the template the shop is still pictured, just with no cards
                 // in it.
                 if (list == nullptr || card == nullptr) return;
                 // The cards outlive the shot's canvas; nothing of theirs reaches back into it.
                 static std::vector<BuiltObjects> cards;
                 for (size_t i = 0; i < tab.prices.size(); ++i) {
                     // The reference holds only until the next emplace_back, which may move the
                     // vector's elements, so the card is finished within this pass.
                     BuiltObjects& built = cards.emplace_back();
                     if (content.Build(*card, built)) return;
                     SceneObject* o = built.roots.front();
                     o->SetParent(list, false);
                     auto* e = o->GetComponent<UISkinElement>();
                     // Ids start at 1, as the sprite names do. On the bodies tab i = 2 gives id 3,
                     // skin_body_3, which is worn and gets card_selected; i = 4 gives id 5, price
                     // 1400 and videos 1/2.
                     const int id = static_cast<int>(i) + 1;
                     const bool owned =
                         std::find(tab.owned.begin(), tab.owned.end(), id) != tab.owned.end();
                     e->ImgIcon->sprite = tab.sprite + std::to_string(id);
                     e->ImgBG->sprite = id == tab.worn ? "card_selected" : "card";
                     e->TxtGoldPrice->text = std::to_string(tab.prices[i]);
                     e->TxtVideoNum->text = std::to_string(id == tab.watchedId ? tab.watched : 0) +
                                            "/" + std::to_string(tab.videos[i]);
                     // The flags split the cards three ways: not owned shows both unlock buttons
                     // and the lock, owned but not worn shows Use, and worn shows Remove. For
                     // bodies, id 5 is locked, 4 offers Use and 3 offers Remove.
                     e->BtnUnlockGold->Object().SetActive(!owned);
                     e->BtnUnlockVideo->Object().SetActive(!owned);
                     e->ImgLock->Object().SetActive(!owned);
                     e->BtnUseSkin->Object().SetActive(owned && id != tab.worn);
                     e->BtnRemoveSkin->Object().SetActive(owned && id == tab.worn);
                 }
             }});
    }
}
// The key boxes: every chest waiting, one flying open beside one opened before, the prize.
// The chests' clips are set to the moment each picture shows.
SkeletonView* Chest(SceneObject& c, int box) {
    SceneObject* o = At(c, ("PopupBox/Card/Boxes/Box" + std::to_string(box)).c_str());
    // Null both when the chest is missing and when it has no skeleton view, so callers test once
    // for either.
    return o != nullptr ? o->GetComponent<SkeletonView>() : nullptr;
}
// With 0 keys the GetKey button shows and the hint is hidden; with more it is the other way round.
// For keys = 1, Key0 is white while Key1 and Key2 are grey.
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
        // Replaces the clip that BindSkeletons started on the same track, so the binding has to
        // come first. No frame loop runs here, so the clip reaches its moment through this one
        // Advance.
        v->SetAnimation(0, "open", false);
        v->Advance(seconds);
        // An opened chest no longer takes a press, so its button is switched off along with the
        // clip.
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
                 // These chests stay in the clip they were bound with; the different offsets keep
                 // the three from standing in the same pose.
                 if (SkeletonView* v = Chest(c, i)) v->Advance(moments[i]);
             }
         }},
        {"boxes-opening",
         [](SceneObject& c) {
             Boxes(c, 1);
             // The same clip at two times: at 1.0 the first chest counts as open already, at 0.64
             // the second is caught on the way. The third is left in its starting clip.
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
        // The skeleton goes in before the clip is chosen, as the clip is one of that skeleton's. A
        // view that names no clip gets its data and nothing is started.
        v->SetData(library.Find(v->skeleton));
        if (!v->animation.empty()) v->SetAnimation(0, v->animation, v->loop);
    }
    for (SceneObject* child : o.Children())
        BindSkeletons(*child, library);
}

}  // namespace

// Loads everything once, then draws all shots for each window shape. Returns 2 for wrong
// arguments, 1 at the first failed load, build, surface or PNG, and 0 otherwise. PNGs written
// before a failure stay on disk.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorla_screen_shots OUT_DIR\n");
        return 2;
    }
    ComponentRegistry registry;
    // The component types are registered before any content is added or built, since the library
    // works from this registry.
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
    // The scene is cut down in memory and written back to text for AddScene; the file on disk is
    // not changed.
    scene["objects"] = kept;
    if (auto e = content.AddScene("MainScene", file, scene.dump())) {
        std::fprintf(stderr, "%s\n", e->Line().c_str());
        return 1;
    }
    const std::string cardFile = std::string(VORLA_ASSETS_DIR) + "/templates/SkinCard.json";
    // A card file that cannot be read is passed over, while one that is read but rejected ends the
    // run.
    if (std::optional<std::string> card = ReadFile(cardFile)) {
        if (auto e = content.AddTemplate("SkinCard", cardFile, *card)) {
            std::fprintf(stderr, "%s\n", e->Line().c_str());
            return 1;
        }
    }
    // The skins' pictures come from their models, as the game makes them at start-up.
    models::ModelCache cache;
    models::Catalogue catalogue;
    if (auto e =
            models::LoadCatalogue(std::string(VORLA_ASSETS_DIR) + "/models", cache, catalogue)) {
        std::fprintf(stderr, "%s\n", e->Line().c_str());
        return 1;
    }
    render::RenderAssets looks;
    render::AddCatalogueMeshes(catalogue, looks);
    render::DefineStandardMaterials(looks);
    SkeletonLibrary skeletons;
    if (auto e = LoadSkeletons(std::string(VORLA_ASSETS_DIR) + "/skeletons", skeletons)) {
        std::fprintf(stderr, "%s\n", e->Line().c_str());
        return 1;
    }
    // The order of drawing is the fixed shots, then the boxes, then the shop tabs.
    std::vector<Shot> shots = kShots;
    for (Shot& shot : BoxShots())
        shots.push_back(std::move(shot));
    ShopShots(shots, content);
    // Also makes missing parent folders and accepts one that is already there. It comes after the
    // loading, so a failed load leaves no new folder behind.
    std::filesystem::create_directories(argv[1]);
    // With 20 fixed shots, 3 for the boxes and 3 for the shop, two shapes give 52 PNGs.
    for (Vec2 size : {Vec2{540, 960}, Vec2{960, 540}}) {
        // One drawer per window shape: a drawer opens one surface in its life.
        ImGuiWidgetDrawer drawer;
        // Missing fonts are reported but do not end the run, unlike a surface that fails to open.
        if (auto e = drawer.LoadFonts(DefaultFontDir())) std::fprintf(stderr, "%s\n", e->c_str());
        const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        std::string error;
        if (!drawer.OpenOffscreen(w, h, error)) {
            std::fprintf(stderr, "vorla_screen_shots: %s\n", error.c_str());
            return 1;
        }
        std::string glError;
        // Comes after OpenOffscreen because GL work needs a context. It is made anew for each
        // shape, since each drawer has its own surface.
        auto pictures = render::SkinPictures::Create(&glError);
        if (!pictures) {
            std::fprintf(stderr, "vorla_screen_shots: %s\n", glError.c_str());
            return 1;
        }
        // Has to be set before DrawPortraits, which is when the pictures arrive. Each texture is
        // registered under its sprite name, the name the shots put into an Image. The corners {0,
        // 1} and {1, 0} flip the picture upright, as GL counts texture rows from the bottom.
        pictures->onPicture = [&drawer](const std::string& sprite, uint32_t texture) {
            drawer.Painter().SetTextureSprite(
                sprite, reinterpret_cast<void*>(static_cast<intptr_t>(texture)), {0, 1}, {1, 0});
        };
        pictures->DrawPortraits(catalogue, looks, 256);
        for (const Shot& shot : shots) {
            // A fresh canvas for each shot, so nothing one shot changes can leak into the next.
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
            // Sits between the hiding and the shot's own setup: the chest shots change clips and
            // advance them, which needs the skeletons in place, and binding afterwards would start
            // the named clips over their work.
            BindSkeletons(*canvas, skeletons);
            shot.set(*canvas);
            // A plain backdrop in place of the match. Anchors from 0 to 1 with no extra size
            // stretch it over the whole window, whatever its shape.
            SceneObject sky("Sky");
            auto* r = sky.AddComponent<WidgetRect>();
            r->anchorMin = {0, 0};
            r->anchorMax = {1, 1};
            r->size = {0, 0};
            sky.AddComponent<Image>()->color = {0.50f, 0.78f, 0.98f, 1};
            // The sky goes first so that the canvas is drawn over it.
            std::vector<SceneObject*> roots{&sky, canvas};
            WidgetLayer layer([&](std::vector<SceneObject*>& out) { out = roots; });
            double now = 0;
            Nowhere nowhere;
            // The ads read the time through this function, so changing now is all it takes to age
            // them, and no real waiting is needed.
            DemoAds ads(ReadyAdSettings{}, [&now] { return now; });
            ads.Bind(nowhere);
            ads.SetWindow(size);
            ads.SetBannerVisible(shot.ad.banner);
            // Shown while now is still 0. The next line moves the clock, so a shot with 3.5
            // seconds sees its ad exactly that old; setting the clock first would leave the ad at
            // age 0.
            if (shot.ad.show != AdKind::Banner) ads.Show(shot.ad.show, 1);
            now = shot.ad.seconds;
            // Taken after the clock has moved, so the layout is that of the chosen moment.
            const DemoAdView view = ads.Layout();
            drawer.overlay = [&view](ImDrawList& dl, const FontFaces& faces) {
                PaintDemoAds(view, dl, faces);
            };
            // The insets come from the ads, so the banner must be set before this for the widgets
            // to make room for it.
            layer.SetWindow(size, ads.Insets());
            drawer.Draw(layer.Refresh());
            // The drawer outlives this pass but the view does not, and the overlay refers to the
            // view, so it is cleared here.
            drawer.overlay = nullptr;
            std::vector<uint8_t> rgba;
            drawer.Surface()->ReadPixels(rgba);
            // The hud shot in OUT_DIR becomes hud-portrait.png at 540 by 960 and hud-landscape.png
            // at 960 by 540.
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
