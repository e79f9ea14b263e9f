/*
 * Builds sample screens in code from the widget components: a HUD, a shop, a result popup, an icon
 * sheet, a prize wheel and a catalogue of widget states. Each AddDemo function adds its tree to
 * the given DemoScreen without clearing it, so several can share one screen. The figures shown are
 * fixed samples, not game state. In the layouts y grows downward, and between spread anchors the
 * size is added to the span, so a negative size is an inset.
 */
#include "app/widget_demo.h"

#include "core/widget_button.h"
#include "core/widget_grid.h"
#include "core/widget_image.h"
#include "core/widget_label.h"
#include "core/widget_mask.h"
#include "core/widget_rect.h"
#include "core/widget_text_input.h"

namespace vorla {

namespace {

const Color kInk{0.21f, 0.13f, 0.31f, 1};
const Color kGreen{0.40f, 0.82f, 0.30f, 1};
const Color kOrange{1.0f, 0.62f, 0.16f, 1};
const Color kBlue{0.25f, 0.63f, 1.0f, 1};
const Color kPink{1.0f, 0.42f, 0.55f, 1};
const Color kCream{1.0f, 0.97f, 0.90f, 1};
const Color kGold{1.0f, 0.80f, 0.15f, 1};

// The image is returned so that callers can set its rounding or fill afterwards.
Image* Img(SceneObject* o, const std::string& sprite, Color c = Color::White()) {
    auto* i = o->AddComponent<Image>();
    i->sprite = sprite;
    i->color = c;
    return i;
}

// The outline colour is set even at width 0, so a caller that widens the outline later gets ink.
Label* Text(SceneObject* o, const std::string& text, float size, Color c = Color::White(),
            float outline = 0) {
    auto* l = o->AddComponent<Label>();
    l->text = text;
    l->fontSize = size;
    l->color = c;
    l->outlineWidth = outline;
    l->outlineColor = kInk;
    return l;
}

// A chunky button with a caption and, optionally, an icon at its left.
Button* ChunkyButton(DemoScreen& s, SceneObject* parent, const std::string& name, Vec2 anchor,
                     Vec2 centre, Vec2 size, Color color, const std::string& caption,
                     const std::string& icon = "") {
    SceneObject* o = s.At(name, parent, anchor, centre, size);
    Img(o, "button", color);
    auto* b = o->AddComponent<Button>();
    // The face is 8 shorter than the button and moved up by 4, so its top stays flush and the
    // lowest 8 units stay free. On a button 76 high it runs from 0 to 68.
    SceneObject* face = s.Make(name + "/Face", o, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -8}, {0, -4});
    if (!icon.empty()) {
        Img(s.At(name + "/Icon", face, {0, 0.5f}, {size.y * 0.42f + 6, 0},
                 {size.y * 0.62f, size.y * 0.62f}),
            icon);
        // The inset is twice the shift, so the right edge stays put and only the left one moves
        // in. At height 76 the caption starts at 60.8, about where the icon ends (37.9 + 23.6 =
        // 61.5).
        SceneObject* t = s.Make(name + "/Text", face, {0, 0}, {1, 1}, {0.5f, 0.5f},
                                {-size.y * 0.8f, 0}, {size.y * 0.4f, 0});
        Text(t, caption, size.y * 0.42f, Color::White(), 2.5f);
    } else {
        Text(face, caption, size.y * 0.44f, Color::White(), 2.5f);
    }
    return b;
}

// A dark rounded pill holding an icon and an outlined number, as the HUD shows them.
void Counter(DemoScreen& s, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 centre,
             float width, const std::string& icon, const std::string& value) {
    SceneObject* pill = s.At(name, parent, anchor, centre, {width, 52});
    auto* bg = Img(pill, "", {0.12f, 0.07f, 0.22f, 0.45f});
    // Half the pill's height of 52, which makes the ends full half circles.
    bg->rounding = 26;
    // The icon is larger than the pill on purpose: centred 20 in, it reaches 10 past the left end
    // and 4 above and below.
    Img(s.At(name + "/Icon", pill, {0, 0.5f}, {20, 0}, {60, 60}), icon);
    // The value runs from 44 to 8 short of the right end: in a pill 170 wide, from 44 to 162.
    Text(s.Make(name + "/Value", pill, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-52, 0}, {18, -2}), value, 36,
         Color::White(), 3);
}

}  // namespace

SceneObject* DemoScreen::Make(const std::string& name, SceneObject* parent, Vec2 anchorMin,
                              Vec2 anchorMax, Vec2 pivot, Vec2 size, Vec2 offset) {
    // The screen owns the object through a unique_ptr, so the raw pointers handed out stay valid
    // while `owned` grows.
    owned.push_back(std::make_unique<SceneObject>(name));
    SceneObject* o = owned.back().get();
    if (parent != nullptr) {
        o->SetParent(parent);
    } else {
        // Only objects without a parent are listed as roots; the others are reached through their
        // parents.
        roots.push_back(o);
    }
    auto* r = o->AddComponent<WidgetRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->size = size;
    r->offset = offset;
    return o;
}

// Compares whole names, not the hierarchy, so a child is found by its full path-like name, such as
// "Hud/Gold". Nothing keeps names unique: the object made first wins. Null when no name matches.
SceneObject* DemoScreen::Find(const std::string& name) const {
    for (const auto& o : owned) {
        if (o->name == name) return o.get();
    }
    return nullptr;
}

void AddDemoHud(DemoScreen& s, bool withReady) {
    SceneObject* bar = s.Make("Hud", nullptr, {0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {0, 0});
    Counter(s, bar, "Hud/Gold", {0, 0}, {96, 44}, 170, "coin", "1250");
    SceneObject* clock = s.At("Hud/Clock", bar, {0.5f, 0}, {0, 44}, {150, 60});
    Img(clock, "", {0.12f, 0.07f, 0.22f, 0.45f})->rounding = 30;
    Text(clock, "01:05", 44, Color::White(), 3.5f);
    SceneObject* gear = s.At("Hud/Settings", bar, {1, 0}, {-46, 44}, {64, 64});
    Img(gear, "gear");
    gear->AddComponent<Button>();
    // Subtracting 3.5 centres the eight icons: they sit from -161 to 161 around the middle, 46
    // apart and 42 wide, which leaves gaps of 4.
    for (int i = 0; i < 8; ++i) {
        SceneObject* icon =
            s.At("Hud/Hider" + std::to_string(i), bar, {0.5f, 0}, {(i - 3.5f) * 46, 110}, {42, 42});
        Img(icon, i < 3 ? "hider_caught" : "hider_free");
    }
    // The ready text is a root of its own, so its anchor is taken from the screen, 30% down, and
    // not from the bar.
    if (withReady)
        Text(s.At("Hud/Ready", nullptr, {0.5f, 0.3f}, {0, 0}, {500, 90}), "START IN 3", 64, kGold,
             5);
}

void AddDemoShop(DemoScreen& s, int items) {
    // The height loses 200 and the centre moves down 40, which leaves 140 free above the page and
    // 60 below, with 20 at each side.
    SceneObject* page = s.Make("Shop", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -200}, {0, 40});
    Img(page, "card", kCream);
    Text(s.Make("Shop/Title", page, {0, 0}, {1, 0}, {0.5f, 0}, {0, 70}, {0, 18}), "SKINS", 52,
         Color::White(), 4);
    const char* tabs[] = {"tab_hat", "tab_body", "tab_seeker"};
    for (int t = 0; t < 3; ++t) {
        // The tab's name is run together with its sprite's: the first is "Shop/Tabtab_hat", and
        // Find needs it in that form.
        SceneObject* tab = s.At(std::string("Shop/Tab") + tabs[t], page, {0.5f, 0},
                                {(t - 1) * 130.0f, 130}, {120, 70});
        Img(tab, "button", t == 0 ? kOrange : kBlue);
        tab->AddComponent<Button>();
        Img(s.Make(std::string("Shop/Tab") + tabs[t] + "/Icon", tab, {0, 0}, {1, 1}, {0.5f, 0.5f},
                   {-60, -20}, {0, -4}),
            tabs[t]);
    }
    // With the pivot on the top edge the offset is the top itself: the grid starts at 180, below
    // the tabs that end at 165, and being 220 shorter than the page it stops 40 above its bottom.
    SceneObject* grid = s.Make("Shop/Grid", page, {0, 0}, {1, 1}, {0.5f, 0}, {-40, -220}, {0, 180});
    auto* g = grid->AddComponent<ScrollGrid>();
    g->cellSize = {140, 170};
    g->spacing = {12, 14};
    g->padding = {8, 8};
    g->columns = 3;
    const char* icons[] = {"tab_hat", "tab_body", "tab_seeker", "star", "gift"};
    // Icons, locks, prices and disabled buttons repeat at different periods, so a long list shows
    // many combinations. With zero items the grid stays empty.
    for (int i = 0; i < items; ++i) {
        const std::string n = "Shop/Item" + std::to_string(i);
        // The size repeats the grid's cellSize and must follow it; the offset stays zero because
        // placing the cells is the grid's work.
        SceneObject* cell = s.Make(n, grid, {0, 0}, {0, 0}, {0.5f, 0.5f}, {140, 170}, {});
        auto* bg = Img(cell, "", i == 1 ? Color{0.55f, 0.86f, 0.45f, 1} : Color{0.86f, 0.9f, 1, 1});
        bg->rounding = 22;
        // Items 5, 12, 19 and so on cannot be pressed. The lock further down is just a picture:
        // item 3 carries one and still has an interactable button.
        cell->AddComponent<Button>()->interactable = i % 7 != 5;
        Img(s.At(n + "/Icon", cell, {0.5f, 0}, {0, 62}, {86, 86}), icons[i % 5]);
        if (i % 4 == 3) {
            Img(s.At(n + "/Lock", cell, {1, 0}, {-24, 24}, {40, 40}), "lock");
        }
        SceneObject* price = s.At(n + "/Price", cell, {0.5f, 1}, {0, -28}, {124, 40});
        Img(price, "", i % 3 == 2 ? kPink : kGold)->rounding = 18;
        Img(s.At(n + "/Price/Icon", price, {0, 0.5f}, {20, 0}, {30, 30}),
            i % 3 == 2 ? "video" : "coin");
        // Every third item shows "1/3" with the video icon in place of a price. The captions
        // therefore run 500, 750, 1/3, 1250, 1500, 1/3 and then repeat.
        Text(s.Make(n + "/Price/Text", price, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-36, 0}, {16, -1}),
             i % 3 == 2 ? "1/3" : std::to_string(500 + 250 * (i % 6)), 26, Color::White(), 2);
    }
}

void AddDemoPopup(DemoScreen& s, bool landscape) {
    // Only the anchor and the scale depend on the orientation; the layout inside the card keeps
    // the same numbers. At 0.8 the card of 440 by 420 measures 352 by 336.
    const Vec2 anchor = landscape ? Vec2{0.75f, 0.6f} : Vec2{0.5f, 0.4f};
    SceneObject* card = s.At("Popup", nullptr, anchor, {0, 20}, {440, 420});
    // Landscape leaves less height, so the popup shrinks rather than covering the HUD.
    if (landscape) card->GetComponent<WidgetRect>()->scale = 0.8f;
    Img(card, "card", kCream);
    SceneObject* ribbon = s.At("Popup/Ribbon", card, {0.5f, 0}, {0, 4}, {380, 84});
    Img(ribbon, "button", kPink);
    Text(s.Make("Popup/Ribbon/Text", ribbon, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -8}, {0, -4}),
         "YOU WIN!", 50, Color::White(), 4);
    // The middle star is 20 larger and sits 16 higher than its neighbours. Its edges are at -48
    // and 48 and theirs begin at 58, so the three never overlap.
    for (int i = 0; i < 3; ++i)
        Img(s.At("Popup/Star" + std::to_string(i), card, {0.5f, 0},
                 {(i - 1) * 96.0f, i == 1 ? 100.0f : 116.0f},
                 {i == 1 ? 96.0f : 76.0f, i == 1 ? 96.0f : 76.0f}),
            "star");
    SceneObject* reward = s.At("Popup/Reward", card, {0.5f, 0}, {0, 196}, {220, 70});
    Img(s.At("Popup/Reward/Coin", reward, {0, 0.5f}, {34, 0}, {66, 66}), "coin");
    // The value starts at 69 (half the inset, 35, plus the shift of 34), just past the coin, which
    // ends at 67.
    Text(s.Make("Popup/Reward/Value", reward, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-70, 0}, {34, 0}),
         "+100", 56, kGold, 4.5f);
    // The reward bar: the next skin comes closer with every counted win.
    SceneObject* bar = s.At("Popup/Bar", card, {0.5f, 0}, {-16, 264}, {300, 34});
    Img(bar, "", {0.12f, 0.07f, 0.22f, 0.25f})->rounding = 17;
    SceneObject* barFill =
        s.Make("Popup/Bar/Fill", bar, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-8, -8}, {});
    auto* f = Img(barFill, "", kGreen);
    // The fill lies 4 inside a track rounded by 17, so 13 keeps the two curves parallel.
    f->rounding = 13;
    f->fillMethod = FillMethod::Horizontal;
    f->fillAmount = 0.6f;
    // The caption is a separate literal from fillAmount; change both together.
    Text(barFill, "60%", 24, Color::White(), 2);
    // The gift's centre lies 26 past the bar's right end. The bar itself is set 16 left of the
    // card's middle, which makes room for it.
    Img(s.At("Popup/Bar/Gift", bar, {1, 0.5f}, {26, -4}, {62, 62}), "gift");
    ChunkyButton(s, card, "Popup/Claim", {0.5f, 1}, {0, -86}, {300, 76}, kGreen, "CLAIM x3",
                 "video");
    SceneObject* skip = s.At("Popup/Skip", card, {0.5f, 1}, {0, -26}, {200, 36});
    skip->AddComponent<Button>();
    Text(skip, "No, thanks", 28, {0.45f, 0.38f, 0.55f, 1})->font = "Medium";
}

void AddDemoIcons(DemoScreen& s, const std::vector<std::string>& names) {
    SceneObject* card = s.Make("Icons", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-24, -24}, {});
    Img(card, "card", Color::White());
    for (size_t i = 0; i < names.size(); ++i) {
        // Four icons to a row; i / 4 must stay an integer division to give the row. Icon 5 lands
        // in column 1 of row 1, centred at 200, 220.
        const float x = 70.0f + (i % 4) * 130.0f, y = 70.0f + (i / 4) * 150.0f;
        Img(s.At("Icons/" + names[i], card, {0, 0}, {x, y}, {96, 96}), names[i]);
        // Smaller copies stand below the large icon to show the sprite at 48 and 32. They end at y
        // + 98, and the next row's icon begins at y + 102. The suffixes keep the three names apart
        // for Find.
        Img(s.At("Icons/" + names[i] + "48", card, {0, 0}, {x - 30, y + 74}, {48, 48}), names[i]);
        Img(s.At("Icons/" + names[i] + "32", card, {0, 0}, {x + 20, y + 78}, {32, 32}), names[i]);
    }
}

void AddDemoWheel(DemoScreen& s, float angle) {
    SceneObject* card = s.At("Spin", nullptr, {0.5f, 0.5f}, {0, 0}, {500, 640});
    Img(card, "card", kCream);
    Text(s.Make("Spin/Title", card, {0, 0}, {1, 0}, {0.5f, 0}, {0, 70}, {0, 24}), "LUCKY SPIN", 50,
         Color::White(), 4);
    SceneObject* rim = s.At("Spin/Rim", card, {0.5f, 0}, {0, 330}, {420, 420});
    Img(rim, "circle", kInk);
    // The wheel: eight slices, each a radial fill of an eighth turned into place, with its
    // prize riding on it. The whole container turns; a mask keeps it inside the rim.
    SceneObject* wheel = s.Make("Spin/Wheel", rim, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-16, -16}, {});
    wheel->AddComponent<Mask>();
    // Turning the container carries slices and prizes along, so the angles set below are relative
    // to it.
    wheel->GetComponent<WidgetRect>()->angle = angle;
    const Color slices[] = {kPink, kGold, kBlue, kGreen};
    const char* prizes[] = {"coin", "key",           "gift", "star",
                            "coin", "booster_ghost", "gift", "tab_hat"};
    for (int i = 0; i < 8; ++i) {
        const std::string n = "Spin/Wheel/Slice" + std::to_string(i);
        SceneObject* slice = s.Make(n, wheel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
        slice->GetComponent<WidgetRect>()->angle = i * 45.0f;
        // The four colours go round twice, so neighbours differ, also where slice 7 (green) meets
        // slice 0 (pink).
        auto* pie = Img(slice, "circle", slices[i % 4]);
        pie->fillMethod = FillMethod::Radial;
        // An eighth of the circle is 45 degrees, the same step by which the slices are turned.
        // Another number of slices would need both changed.
        pie->fillAmount = 0.125f;
        // The prize sits in the middle of its slice, 22.5 degrees round from noon.
        SceneObject* holder = s.Make(n + "/Holder", slice, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
        holder->GetComponent<WidgetRect>()->angle = 22.5f;
        // The holder fills the whole wheel and turns about its centre, so a prize placed straight
        // below the top edge swings into its slice. In slice 3 it ends up at 3 * 45 + 22.5 = 157.5
        // degrees, before the wheel's own angle.
        Img(s.At(n + "/Prize", holder, {0.5f, 0}, {0, 70}, {64, 64}), prizes[i]);
        Text(s.At(n + "/Amount", holder, {0.5f, 0}, {0, 118}, {80, 30}),
             std::to_string((i + 1) * 50), 26, Color::White(), 2.5f);
    }
    // Hub and pointer hang from the rim and the card, not from the wheel, so they stay still when
    // it turns.
    SceneObject* hub = s.At("Spin/Hub", rim, {0.5f, 0.5f}, {}, {70, 70});
    Img(hub, "circle", kInk);
    Img(s.At("Spin/Hub/Star", hub, {0.5f, 0.5f}, {}, {56, 56}), "star");
    Img(s.At("Spin/Pointer", card, {0.5f, 0}, {0, 126}, {64, 64}), "pointer");
    ChunkyButton(s, card, "Spin/Go", {0.5f, 1}, {0, -60}, {260, 76}, kGreen, "FREE SPIN");
}

void AddDemoCatalogue(DemoScreen& s, bool landscape) {
    // In landscape the card takes the left 55% of the width, 190 below the top and 10 above the
    // bottom. In portrait it takes the lowest 36% of the height, inset by 12 on each side.
    SceneObject* card =
        landscape
            ? s.Make("Catalogue", nullptr, {0, 0}, {0.55f, 1}, {0.5f, 0.5f}, {-24, -200}, {0, 90})
            : s.Make("Catalogue", nullptr, {0, 0.64f}, {1, 1}, {0.5f, 0.5f}, {-24, -24}, {0, 0});
    Img(card, "card", {0.93f, 0.95f, 1, 1});
    static const char* kIcons[] = {"coin",
                                   "key",
                                   "video",
                                   "lock",
                                   "gift",
                                   "gear",
                                   "star",
                                   "hider_free",
                                   "hider_caught",
                                   "booster_speed",
                                   "booster_speedx2",
                                   "booster_ghost",
                                   "booster_box",
                                   "tab_hat",
                                   "tab_body",
                                   "tab_seeker"};
    // The bound repeats the length of kIcons by hand, so a new icon needs both changed. Eight go
    // to a row: icon 9 is centred at 96, 100.
    for (int i = 0; i < 16; ++i) {
        SceneObject* icon = s.At(std::string("Catalogue/") + kIcons[i], card, {0, 0},
                                 {40.0f + (i % 8) * 56.0f, 44.0f + (i / 8) * 56.0f}, {48, 48});
        Img(icon, kIcons[i]);
    }
    const float row = 170;
    ChunkyButton(s, card, "Catalogue/Play", {0, 0}, {76, row}, {124, 64}, kGreen, "PLAY");
    // The states are set directly on the returned buttons, so they show without any input.
    ChunkyButton(s, card, "Catalogue/Pressed", {0, 0}, {206, row}, {124, 64}, kOrange, "PRESSED")
        ->pressed = true;
    ChunkyButton(s, card, "Catalogue/Locked", {0, 0}, {336, row}, {124, 64}, kBlue, "LOCKED")
        ->interactable = false;
    // Fills: horizontal, vertical and radial at a few amounts.
    const float fills[] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Each amount is shown three ways: a horizontal track, an upright column beside it and a dial.
    // Tracks and columns step by 26, while the dials form a two by two block.
    for (int i = 0; i < 4; ++i) {
        const std::string n = "Catalogue/Fill" + std::to_string(i);
        SceneObject* track = s.At(n, card, {0, 0}, {80, 226.0f + i * 26.0f}, {140, 18});
        Img(track, "", {0.12f, 0.07f, 0.22f, 0.2f})->rounding = 9;
        auto* f =
            Img(s.Make(n + "/Fill", track, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}), "", kOrange);
        f->rounding = 9;
        f->fillMethod = FillMethod::Horizontal;
        f->fillAmount = fills[i];
        SceneObject* column = s.At(n + "V", card, {0, 0}, {180.0f + i * 26.0f, 264}, {18, 96});
        Img(column, "", {0.12f, 0.07f, 0.22f, 0.2f})->rounding = 9;
        auto* v =
            Img(s.Make(n + "V/Fill", column, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}), "", kBlue);
        v->rounding = 9;
        v->fillMethod = FillMethod::Vertical;
        v->fillAmount = fills[i];
        SceneObject* dial = s.At(n + "R", card, {0, 0},
                                 {310.0f + (i % 2) * 64.0f, 234.0f + (i / 2) * 62.0f}, {56, 56});
        Img(dial, "booster_ghost");
        auto* r = Img(s.Make(n + "R/Fill", dial, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-6, -6}, {}),
                      "circle", {0.12f, 0.07f, 0.22f, 0.55f});
        r->fillMethod = FillMethod::Radial;
        // The dark overlay covers what is left, not what is done: a fill of 0.25 shades three
        // quarters of the dial, and 1.0 leaves it clear.
        r->fillAmount = 1 - fills[i];
    }
    Text(s.At("Catalogue/Level", card, {0, 0}, {448, 240}, {100, 60}), "LV 12", 40, kGold, 4);
    ChunkyButton(s, card, "Catalogue/Focused", {0, 0}, {448, row}, {84, 64}, kPink, "GO")->focused =
        true;
    SceneObject* frame = s.At("Catalogue/Field", card, {0, 0}, {448, 296}, {100, 44});
    Img(frame, "", {0.55f, 0.50f, 0.75f, 1})->rounding = 14;
    // The white field lies 3 inside the coloured frame on each side, which leaves a border; its
    // rounding of 11 is the frame's 14 less that 3.
    SceneObject* field =
        s.Make("Catalogue/Field/Text", frame, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-6, -6}, {});
    Img(field, "", Color::White())->rounding = 11;
    auto* input = field->AddComponent<TextInput>();
    input->text = "30";
    input->fontSize = 26;
    // Set by hand, so the field shows its editing state without having been selected.
    input->editing = true;
}

}  // namespace vorla
