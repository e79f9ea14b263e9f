/*
 * Exercises the skin shop from end to end: catalogue tabs, gold and video purchases, previews,
 * removal, layout and wheel scrolling. Small helpers open the shop, find a card by skin id and
 * turn its buttons into a short string, so that most checks compare a card with what GameData
 * stores. The cards are shared between the tabs, so a reference taken on one tab shows another
 * skin after a switch. Skin ids start at 1, while the preview model counts its bodies and hats
 * from 0.
 */
#include <gtest/gtest.h>

#include "actors/hide_skin.h"
#include "core/widget_grid.h"
#include "core/widget_image.h"
#include "host/input/input_queue.h"
#include "progress/game_data.h"
#include "progress/pref_keys.h"
#include "services/ads_controller.h"
#include "ui/popup_skin.h"
#include "ui/ui_fixture.h"
#include "ui/ui_skin_element.h"

namespace vorla::testing {
namespace {

// Runs one frame after opening, so that callers read a popup that has had its first update. The
// reference is valid no longer than the fixture.
PopupSkin& OpenShop(UiFixture& f) {
    f.Ui().OnShowPopupSkin();
    f.Frames(1);
    return *f.Find("PopupSkin")->GetComponent<PopupSkin>();
}

// Turns an id into a list index: id 5 is entry 4. An id outside the open tab's list throws from
// at().
UISkinElement& Card(PopupSkin& shop, int id) {
    return *shop.ListUISkinElement.at(static_cast<size_t>(id - 1)).get();
}
// An unset reference counts as not shown, and so does a button whose parent is hidden.
bool Shown(const Ref<Button>& b) {
    return b && b->Object().ActiveInHierarchy();
}
// Which of the card's four buttons stand, as a player sees them: gold, video, use, remove.
std::string Buttons(UISkinElement& c) {
    // GV-- is a skin for sale, --U- one that is owned but not worn, and ---R the worn one.
    std::string s;
    s += Shown(c.BtnUnlockGold) ? "G" : "-";
    s += Shown(c.BtnUnlockVideo) ? "V" : "-";
    s += Shown(c.BtnUseSkin) ? "U" : "-";
    s += Shown(c.BtnRemoveSkin) ? "R" : "-";
    return s;
}
bool Selected(UISkinElement& c) {
    return c.ImgBG->sprite == "card_selected";
}
// Refreshes the layer first, since the tests change tabs and cards without running a frame and the
// tap must meet the current layout. False means that there is no such button or that the tap did
// not reach it.
bool TapOn(UiFixture& f, const Ref<Button>& b) {
    f.widgets->Layer().Refresh();
    return b && f.widgets->Layer().Tap(b->Object());
}
int ActiveCards(UiFixture& f) {
    int n = 0;
    // Counts each card's own flag, so the answer does not depend on whether the popup above it is
    // visible.
    for (SceneObject* c : f.Find("PopupSkin/Card/List")->Children())
        n += c->ActiveSelf() ? 1 : 0;
    return n;
}

TEST(SkinShop, EachTabShowsItsCatalogueWithPricesLocksAndTheWornSkin) {
    UiFixture f;
    f.prefs->SetInt(std::string(pref_keys::UsingSkinVorla), 2);
    f.prefs->SetInt(pref_keys::WithNumber(pref_keys::UnlockSkinVorlaPrefix, 2), 1);
    f.prefs->SetInt(pref_keys::WithNumber(pref_keys::VideoWatchedHatPrefix, 7), 2);
    f.Start();
    PopupSkin& shop = OpenShop(f);
    GameData& data = *GameData::instance;
    // The body tab opens first: body 1 is owned and worn, the rest are for sale.
    EXPECT_EQ(shop.OpenTab(), SkinType::Body);
    // Model 0 stands for the hider that wears bodies and hats; the seeker looks are shown under
    // their own ids.
    EXPECT_EQ(shop.ShownModel(), 0);
    ASSERT_EQ(shop.ListUISkinElement.size(), 13u);
    EXPECT_EQ(Buttons(Card(shop, 1)), "---R");
    EXPECT_TRUE(Selected(Card(shop, 1)));
    EXPECT_FALSE(Card(shop, 1).ImgLock->Object().ActiveSelf());
    EXPECT_EQ(Card(shop, 5).TxtGoldPrice->text, "1400");
    EXPECT_EQ(Card(shop, 5).TxtVideoNum->text, "0/2");
    EXPECT_EQ(Buttons(Card(shop, 5)), "GV--");
    EXPECT_TRUE(Card(shop, 5).ImgLock->Object().ActiveSelf());
    EXPECT_FALSE(Selected(Card(shop, 5)));

    // One tab to open: the method that selects it, the price and video lists its cards must match,
    // and the worn id.
    struct Tab {
        void (PopupSkin::*open)();
        const std::vector<int>* prices;
        const std::vector<int>* videos;
        int worn;  // 0: no card selected
    };
    const std::vector<Tab> tabs = {
        {&PopupSkin::OnSelectTabHat, &data.GoldPrice_Hat, &data.VideoRequire_Hat, 0},
        {&PopupSkin::OnSelectTabVorla, &data.GoldPrice_Vorla, &data.VideoRequire_Vorla, 2},
        {&PopupSkin::OnSelectTabBody, &data.GoldPrice_Body, &data.VideoRequire_Body, 1},
    };
    // The body tab comes last, so cards hidden for a shorter tab have to come back for the full
    // 13.
    for (const Tab& t : tabs) {
        (shop.*t.open)();
        f.Frames(1);
        const size_t n = t.prices->size();
        ASSERT_EQ(shop.ListUISkinElement.size(), n);
        EXPECT_EQ(ActiveCards(f), static_cast<int>(n)) << "cards past the tab's count hide";
        EXPECT_EQ(f.Find("PopupSkin/Card/List")->Children().size(), 13u) << "cards are reused";
        for (size_t i = 0; i < n; ++i) {
            UISkinElement& c = *shop.ListUISkinElement[i].get();
            const int id = static_cast<int>(i) + 1;
            EXPECT_EQ(c.SkinID, id);
            EXPECT_EQ(c.TxtGoldPrice->text, std::to_string((*t.prices)[i])) << id;
            // Two watched videos were stored for hat 7 alone, so body 7 must still show 0 on the
            // very same card.
            const int watched = c.SkinType == SkinType::Hat && id == 7 ? 2 : 0;
            EXPECT_EQ(c.TxtVideoNum->text,
                      std::to_string(watched) + "/" + std::to_string((*t.videos)[i]));
            EXPECT_EQ(Selected(c), id == t.worn) << id;
            // Body 1 and seeker look 1 are owned without any stored entry, while hat 1 has to be
            // bought. Seeker look 1 is therefore the --U- case, as look 2 is worn.
            const bool owned = id == t.worn || (id == 1 && c.SkinType != SkinType::Hat);
            EXPECT_EQ(Buttons(c), !owned ? "GV--" : id == t.worn ? "---R" : "--U-") << id;
        }
    }
    shop.OnSelectTabVorla();
    EXPECT_EQ(shop.ShownModel(), 2) << "the worn seeker look stands in the preview";
    EXPECT_EQ(f.Text("PopupSkin/Card/Tabs/Seeker/Face/Text"), "SEEKERS");
    // The open tab's background is opaque and that of a closed one is fully transparent.
    EXPECT_EQ(f.Find("PopupSkin/Card/Tabs/Seeker")->GetComponent<Image>()->color.a, 1.0f);
    EXPECT_EQ(f.Find("PopupSkin/Card/Tabs/Hat")->GetComponent<Image>()->color.a, 0.0f);
}

TEST(SkinShop, GoldBuysOnceAndOnlyWhenThereIsEnough) {
    UiFixture f;
    f.prefs->SetInt(std::string(pref_keys::Gold), 900);
    f.Start();
    PopupSkin& shop = OpenShop(f);
    shop.OnSelectTabHat();
    f.Frames(1);
    UISkinElement& hat2 = Card(shop, 2);  // 1200
    // The button takes the tap even though 900 is short of 1200; the refusal comes from the
    // purchase.
    EXPECT_TRUE(TapOn(f, hat2.BtnUnlockGold));
    EXPECT_EQ(GameData::instance->GetGold(), 900) << "too little gold changes nothing";
    EXPECT_FALSE(GameData::instance->IsUnlockSkinHat(2));
    EXPECT_EQ(Buttons(hat2), "GV--");

    // 900 + 1300 = 2200, and one sale at 1200 leaves the 1000 checked below.
    GameData::instance->AddGold(1300);
    EXPECT_TRUE(TapOn(f, hat2.BtnUnlockGold));
    EXPECT_FALSE(TapOn(f, hat2.BtnUnlockGold)) << "the gold button is gone after the sale";
    hat2.OnUnlockGold();  // a second tap that got in before the button went
    EXPECT_EQ(GameData::instance->GetGold(), 1000);
    EXPECT_TRUE(GameData::instance->IsUnlockSkinHat(2));
    // Buying also puts the hat on, so the card goes straight from sale to remove and never stops
    // at use.
    EXPECT_EQ(GameData::instance->GetUseSkinHatID(), 2);
    EXPECT_EQ(Buttons(hat2), "---R");
    // The model counts from 0, so hat 2 is index 1.
    EXPECT_EQ(shop.ModelSkinView->WornHat(), 1) << "the preview wears the new hat";
    // The gold label needs a frame to catch up with the new balance.
    f.Frames(1);
    EXPECT_EQ(f.Text("PopupSkin/Card/Gold/Value"), "1000");
}

TEST(SkinShop, VideosCountOneAtATimeAndTheLastOneUnlocks) {
    UiFixture f;
    // The provider has to be chosen before Start, which brings up the services.
    f.options.ads = AdProviderChoice::Ready;
    f.Start();
    f.RunUntil(f.rt->Time() + 1);  // the first video loads
    PopupSkin& shop = OpenShop(f);
    UISkinElement& body5 = Card(shop, 5);  // two videos
    // One full viewing: the tap, the preview it brings at once, and 3.5 seconds for the video to
    // run out and pay its reward.
    auto watch = [&] {
        EXPECT_TRUE(TapOn(f, body5.BtnUnlockVideo));
        // Body 5 is index 4 on the model.
        EXPECT_EQ(shop.ModelSkinView->WornBody(), 4) << "the skin is previewed at once";
        EXPECT_TRUE(Selected(body5));
        f.RunUntil(f.rt->Time() + 3.5);
    };
    watch();
    EXPECT_EQ(GameData::instance->GetSkinBodyVideoWatched(5), 1);
    EXPECT_EQ(body5.TxtVideoNum->text, "1/2");
    EXPECT_FALSE(GameData::instance->IsUnlockSkinBody(5));
    // The same video's reward again counts nothing.
    AdsController::instance->OnRewardedAdReceivedRewardEvent("", AdNotice{});
    EXPECT_EQ(GameData::instance->GetSkinBodyVideoWatched(5), 1);
    // The second of two videos completes the price, so this viewing unlocks the skin and puts it
    // on.
    watch();
    EXPECT_EQ(GameData::instance->GetSkinBodyVideoWatched(5), 2);
    EXPECT_TRUE(GameData::instance->IsUnlockSkinBody(5));
    EXPECT_EQ(GameData::instance->GetUseSkinBodyID(), 5);
    EXPECT_EQ(Buttons(body5), "---R");
    // A stray reward after the unlock must not push the count to 3.
    AdsController::instance->OnRewardedAdReceivedRewardEvent("", AdNotice{});
    EXPECT_EQ(GameData::instance->GetSkinBodyVideoWatched(5), 2);
}

TEST(SkinShop, AVideoEndingAfterTheShopClosedCountsOnceForItsOwnSkin) {
    UiFixture f;
    f.options.ads = AdProviderChoice::Ready;
    f.Start();
    f.RunUntil(f.rt->Time() + 1);
    PopupSkin& shop = OpenShop(f);
    shop.OnSelectTabHat();
    // This is the first card of the list, which shows body 1 as soon as the body tab opens.
    UISkinElement& hat1 = Card(shop, 1);  // one video
    EXPECT_TRUE(TapOn(f, hat1.BtnUnlockVideo));
    // The card serves the body tab by the time the video ends, and then the shop closes.
    shop.OnSelectTabBody();
    shop.OnClose();
    // The video started on the hat tab ends here, with the shop already closed.
    f.RunUntil(f.rt->Time() + 3.5);
    // The reward is sent once more by hand; the hat's count must stay at 1.
    AdsController::instance->OnRewardedAdReceivedRewardEvent("", AdNotice{});
    EXPECT_TRUE(GameData::instance->IsUnlockSkinHat(1));
    EXPECT_EQ(GameData::instance->GetSkinHatVideoWatched(1), 1);
    // Body 1 shares the card with hat 1, so a reward credited by what the card shows now would
    // land here.
    EXPECT_EQ(GameData::instance->GetSkinBodyVideoWatched(1), 0);
    EXPECT_EQ(GameData::instance->GetUseSkinHatID(), 0) << "nothing is put on behind the player";
}

TEST(SkinShop, RemovingFallsBackToTheFirstBodyAndLookAndToNoHat) {
    struct Case {
        SkinType type;
        int id;
        int fallback;
    };
    // Body 1 falls back to itself, so removing it changes nothing. A hat falls back to 0, an id
    // that no card has.
    for (const Case& c : {Case{SkinType::Body, 6, 1}, Case{SkinType::Body, 1, 1},
                          Case{SkinType::Hat, 4, 0}, Case{SkinType::Vorla, 3, 1}}) {
        UiFixture f;
        const char* kind = c.type == SkinType::Hat    ? "Hat"
                           : c.type == SkinType::Body ? "Body"
                                                      : "Vorla";
        // The keys are put together from the kind's name so that one pair of lines serves all
        // three types. A spelling that differs from the stored one shows up in the ---R check
        // below, before anything is removed.
        f.prefs->SetInt(std::string("IsUnlockSkin_") + kind + "_" + std::to_string(c.id), 1);
        f.prefs->SetInt(std::string("UsingSkin_") + kind, c.id);
        f.Start();
        PopupSkin& shop = OpenShop(f);
        // A body needs no switch, as the shop opens on that tab.
        if (c.type == SkinType::Hat) shop.OnSelectTabHat();
        if (c.type == SkinType::Vorla) shop.OnSelectTabVorla();
        const int model = shop.ShownModel();
        UISkinElement& card = Card(shop, c.id);
        EXPECT_EQ(Buttons(card), "---R");
        EXPECT_TRUE(TapOn(f, card.BtnRemoveSkin));
        GameData& d = *GameData::instance;
        const int worn = c.type == SkinType::Hat    ? d.GetUseSkinHatID()
                         : c.type == SkinType::Body ? d.GetUseSkinBodyID()
                                                    : d.GetUseSkinVorlaID();
        EXPECT_EQ(worn, c.fallback) << kind << c.id;
        // Exactly the fallback's card may be selected; for a hat that means none.
        for (const auto& other : shop.ListUISkinElement)
            EXPECT_EQ(Selected(*other.get()), other->SkinID == c.fallback) << kind << c.id;
        // The removed skin stays owned and can be used again, except body 1, which is still worn.
        EXPECT_EQ(Buttons(Card(shop, c.id)), c.id == c.fallback ? "---R" : "--U-");
        EXPECT_EQ(shop.ShownModel(), model) << "a removal leaves the preview";
    }
}

TEST(SkinShop, APreviewIsUndoneByTheNextChangeAndTheLookGoesToTheNextMatch) {
    UiFixture f;
    f.prefs->SetInt(std::string(pref_keys::Gold), 5000);
    f.prefs->SetInt(pref_keys::WithNumber(pref_keys::UnlockSkinHatPrefix, 3), 1);
    f.Start();
    PopupSkin& shop = OpenShop(f);
    // The shop is closed and opened again further down while this reference is held; the model is
    // the same object throughout.
    HideSkin& model = *shop.ModelSkinView.get();
    EXPECT_TRUE(TapOn(f, Card(shop, 6).BtnPreview));
    // Body 6 is index 5 on the model, while the stored body is still 1.
    EXPECT_EQ(model.WornBody(), 5);
    EXPECT_TRUE(Selected(Card(shop, 6)));
    EXPECT_EQ(GameData::instance->GetUseSkinBodyID(), 1) << "a preview wears nothing";
    // Buying body 2 also wears it, so the stored body that replaces the previewed one is index 1.
    EXPECT_TRUE(TapOn(f, Card(shop, 2).BtnUnlockGold));
    EXPECT_EQ(model.WornBody(), 1) << "the purchase puts the stored body back on";
    shop.OnSelectTabHat();
    EXPECT_TRUE(TapOn(f, Card(shop, 3).BtnUseSkin));
    EXPECT_EQ(model.WornHat(), 2);
    shop.OnSelectTabVorla();
    EXPECT_TRUE(TapOn(f, Card(shop, 4).BtnPreview));
    EXPECT_EQ(shop.ShownModel(), 4);
    // The previewed look is bought as it stands, which makes it the stored one as well.
    EXPECT_TRUE(TapOn(f, Card(shop, 4).BtnUnlockGold));
    EXPECT_EQ(GameData::instance->GetUseSkinVorlaID(), 4);
    EXPECT_TRUE(TapOn(f, f.Find("PopupSkin/Card/Close")->GetComponent<Button>()));
    EXPECT_FALSE(f.Shown("PopupSkin"));
    // Body 2 cost 1000 and seeker look 4 cost 3500. Hat 3 was already owned, so using it was free.
    EXPECT_EQ(GameData::instance->GetGold(), 5000 - 1000 - 3500);
    // Opening again starts on the body tab with the stored look on the model.
    OpenShop(f);
    EXPECT_EQ(shop.OpenTab(), SkinType::Body);
    // Body 2 and hat 3 come back as indices 1 and 2, with nothing left of the preview of body 6.
    EXPECT_EQ(model.WornBody(), 1);
    EXPECT_EQ(model.WornHat(), 2);
}

TEST(SkinShop, AStoredSeekerLookOutsideTheCatalogueShowsTheFirst) {
    UiFixture f;
    // No card has the id 9, so none can be selected, while the preview falls back to look 1.
    f.prefs->SetInt(std::string(pref_keys::UsingSkinVorla), 9);
    f.Start();
    PopupSkin& shop = OpenShop(f);
    shop.OnSelectTabVorla();
    EXPECT_EQ(shop.ShownModel(), 1);
    for (const auto& c : shop.ListUISkinElement)
        EXPECT_FALSE(Selected(*c.get()));
}

TEST(SkinShop, TheHomePanelsShopButtonOpensIt) {
    UiFixture f;
    f.Start();
    EXPECT_TRUE(f.Tap("PanelStart/Shop"));
    f.Frames(1);
    EXPECT_TRUE(f.Shown("PopupSkin"));
    EXPECT_EQ(f.clicks.touches, 1);
}

// A landscape window sets the preview beside the list, so the list has the card's height and
// four columns: two whole rows of cards are in sight, where a portrait window stacks them.
TEST(SkinShop, ALandscapeWindowShowsTwoWholeRowsOfFourCards) {
    // A window size with the number of cards that must fit wholly inside the list.
    struct Case {
        Vec2 window;
        int whole;
        bool beside;  // the preview left of the list, not above it
    };
    for (const Case& c :
         {Case{{960, 540}, 8, true}, Case{{1280, 720}, 8, true}, Case{{540, 960}, 6, false}}) {
        SCOPED_TRACE(std::to_string(c.window.x) + "x" + std::to_string(c.window.y));
        UiFixture f;
        f.Start();
        // The window is resized through an input event before the shop opens, so the popup is laid
        // out for the new size from the start.
        InputEvent size;
        size.kind = InputEvent::Kind::Resize;
        size.x = c.window.x;
        size.y = c.window.y;
        f.widgets->Take(size);
        OpenShop(f).OnSelectTabHat();
        f.Frames(1);
        const WidgetTree& tree = f.widgets->Layer().Refresh();
        SceneObject* list = f.Find("PopupSkin/Card/List");
        // Find gives an index into the tree's nodes. It is used unchecked here, as the list is on
        // screen once the shop is open.
        const WidgetNode& grid = tree.Nodes()[static_cast<size_t>(tree.Find(list))];
        int whole = 0;
        for (SceneObject* card : list->Children()) {
            const int i = tree.Find(card);
            // A negative index means that the card has no node in the tree, so there are no bounds
            // to compare.
            if (i < 0) continue;
            const Box& b = tree.Nodes()[static_cast<size_t>(i)].bounds;
            // Adds one when all four edges lie within the list. The comparisons include equality,
            // so a card flush with the edge counts as whole.
            whole += b.min.x >= grid.bounds.min.x && b.max.x <= grid.bounds.max.x &&
                     b.min.y >= grid.bounds.min.y && b.max.y <= grid.bounds.max.y;
        }
        EXPECT_EQ(whole, c.whole);
        ScreenBox preview;
        ASSERT_TRUE(f.widgets->Layer().BoxOf(*f.Find("PopupSkin/Card/Preview"), preview));
        // Beside means that the preview's right edge does not pass the list's left edge; in the
        // portrait window it must.
        EXPECT_EQ(preview.max.x <= grid.bounds.min.x, c.beside);
    }
}

// The mouse wheel scrolls the list under the pointer through the input queue, as the
// window hands it over: toward the player down the list, half a row of cards a notch, and
// no further than the list goes. Over the rest of the popup, or with the list hidden under
// another popup's backdrop, it moves nothing.
TEST(SkinShop, TheMouseWheelScrollsTheGridUnderThePointer) {
    UiFixture f;
    f.Start();
    OpenShop(f);
    InputQueue queue{f.input};
    // The queue offers its events to the widgets through this hook.
    queue.screens = [&f](const InputEvent& e) { return f.widgets->Take(e); };
    // Sends one wheel event at a window position. Push just queues it; Apply is what hands it on.
    auto wheel = [&](Vec2 at, float notches) {
        InputEvent e;
        e.kind = InputEvent::Kind::Wheel;
        e.x = at.x;
        e.y = at.y;
        e.notches = notches;
        queue.Push(e);
        queue.Apply();
    };
    SceneObject* list = f.Find("PopupSkin/Card/List");
    auto& grid = *list->GetComponent<ScrollGrid>();
    ScreenBox box;
    f.widgets->Layer().Refresh();
    ASSERT_TRUE(f.widgets->Layer().BoxOf(*list, box));
    const Vec2 inside{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2};
    // Canvas units times this scale give window units, which is what the wheel positions are in.
    const float scale = f.widgets->Layer().Tree().GetCanvas().scale;
    ASSERT_EQ(grid.scroll, 0.0f);

    // Negative notches turn toward the player and raise the scroll, so one notch from the top
    // gives exactly one notch's units.
    wheel(inside, -1);
    EXPECT_FLOAT_EQ(grid.scroll, RuntimeWidgets::kWheelNotchUnits);
    // Fractions count in proportion: 1 - 0.5 leaves half a notch.
    wheel(inside, 0.5f);  // a touchpad's half turn back
    EXPECT_FLOAT_EQ(grid.scroll, RuntimeWidgets::kWheelNotchUnits / 2);
    wheel(inside, -100);
    // 100 notches overshoot the list, so this is its furthest scroll. It must exceed one notch, or
    // the checks above could not have moved freely.
    const float end = grid.scroll;
    EXPECT_GT(end, RuntimeWidgets::kWheelNotchUnits);
    wheel(inside, -1);
    EXPECT_FLOAT_EQ(grid.scroll, end) << "the last row stays at the bottom";
    // The same overshoot the other way must stop at the top and not go negative.
    wheel(inside, 100);
    EXPECT_FLOAT_EQ(grid.scroll, 0.0f);

    // Y grows downward, so taking 40 canvas units from the list's top edge lands above it.
    wheel({inside.x, box.min.y - 40 * scale}, -1);  // the tabs above the list
    EXPECT_FLOAT_EQ(grid.scroll, 0.0f);
    // The scroll is at 0, where one notch down would move it if it got through, so an unchanged 0
    // shows that the settings popup kept the wheel away.
    f.Ui().OnShowPopupSetting();
    f.Frames(1);
    wheel(inside, -1);
    EXPECT_FLOAT_EQ(grid.scroll, 0.0f);
}

}  // namespace
}  // namespace vorla::testing
