/*
 * Checks the key boxes from the bare loot draw up to the popup in a started game. The tests with a
 * popup set prefs or options, start the fixture, open the popup, tap by widget path and step game
 * time to either side of a deadline, reading results from GameData and the widgets. Prizes are
 * made predictable by reseeding the runtime's generator just before the payout, while a second
 * generator with the same seed foretells the draws. That holds only while the probe draws in the
 * same order and ranges as DrawLoot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/random.h"
#include "core/widget_image.h"
#include "core/widget_rect.h"
#include "core/widget_skeleton.h"
#include "host/anim/skeleton_file.h"
#include "host/widgets/sprites.h"
#include "progress/game_data.h"
#include "progress/pref_keys.h"
#include "ui/popup_box.h"
#include "ui/ui_fixture.h"

namespace vorla::testing {
namespace {

// Only the stored value 1 marks a hat as owned.
void OwnHats(UiFixture& f, const std::vector<int>& ids) {
    for (int id : ids)
        f.prefs->SetInt(pref_keys::WithNumber(pref_keys::UnlockSkinHatPrefix, id), 1);
}

// Sets the count outright, whatever was held before, so a test can also call it after Start.
void HoldKeys(UiFixture& f, int keys) {
    f.prefs->SetInt(std::string(pref_keys::BoxKey), keys);
}

// Shows the popup directly, not through the start panel's button. The returned reference is still
// used after the popup closes, since closing only hides it.
PopupBox& OpenBoxes(UiFixture& f) {
    f.Ui().OnShowPopupBox();
    f.Frames(1);
    return *f.Find("PopupBox")->GetComponent<PopupBox>();
}

std::string Box(int i) {
    return "PopupBox/Card/Boxes/Box" + std::to_string(i);
}

SkeletonView& ChestOf(UiFixture& f, int i) {
    return *f.Find(Box(i))->GetComponent<SkeletonView>();
}

// A seed whose first draw of 0..99 passes the test, so the next box's prize is known.
uint64_t SeedWhere(bool (*wanted)(int r)) {
    // The search has no upper limit: it ends only if some value from 0 to 99 satisfies the test.
    for (uint64_t seed = 1;; ++seed) {
        Random probe(seed);
        if (wanted(probe.Range(0, 100))) return seed;
    }
}

TEST(KeyBoxes, LootFollowsItsWeights) {
    // The kind is one draw of 0..99: below 95 gold, from 95 a hat; the amount or the hat is
    // the next draw.
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        // Both generators start from one seed, so each draw on the probe repeats the one DrawLoot
        // takes from rng.
        Random rng(seed), probe(seed);
        const int r = probe.Range(0, 100);
        const LootItem item = PopupBox::DrawLoot(rng, {2, 5, 7});
        ASSERT_EQ(item.IsGold(), r < 95) << "r " << r;
        if (item.IsGold()) {
            // The upper bound is exclusive, so gold runs from 50 to 149.
            EXPECT_EQ(item.value, probe.Range(50, 150));
        } else {
            // For a hat the value is a count of one; which hat it is stands in subID.
            EXPECT_EQ(item.value, 1);
            EXPECT_EQ(item.type, "SKIN");
        }
    }
    Random rng(11);
    const int n = 100000;
    int gold = 0;
    double sum = 0;
    // The starting values lie outside the gold range on the wrong sides, so the first gold prize
    // replaces both.
    int lo = 1000, hi = 0;
    std::map<int, int> hats;
    for (int i = 0; i < n; ++i) {
        const LootItem item = PopupBox::DrawLoot(rng, {2, 5, 7});
        if (item.IsGold()) {
            ++gold;
            sum += item.value;
            lo = std::min(lo, item.value);
            hi = std::max(hi, item.value);
        } else {
            ++hats[item.subID];
        }
    }
    // Within five standard deviations of what the weights give.
    EXPECT_NEAR(gold, n * 0.95, 5 * std::sqrt(n * 0.95 * 0.05));
    // About 95000 gold prizes over 100 possible amounts give each some 950 hits, so both ends are
    // sure to turn up in practice.
    EXPECT_EQ(lo, 50);
    EXPECT_EQ(hi, 149);
    // The mean of 50 to 149 is 99.5 and the deviation of 100 equally likely whole numbers is about
    // 28.87. With some 95000 prizes the tolerance is about 0.47.
    EXPECT_NEAR(sum / gold, 99.5, 5 * 28.87 / std::sqrt(gold));
    EXPECT_EQ(hats.size(), 3u);
    const int skins = n - gold;
    // Around 5000 hats split three ways give about 1667 each, with a tolerance near 167.
    for (int id : {2, 5, 7})
        EXPECT_NEAR(hats[id], skins / 3.0, 5 * std::sqrt(skins * (1.0 / 3) * (2.0 / 3))) << id;
    // With every hat owned a box always pays gold.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(PopupBox::DrawLoot(rng, {}).IsGold());
}

TEST(KeyBoxes, EverySkeletonPartIsASpriteWeDraw) {
    // A misspelt sprite would draw nothing at all, silently.
    SkeletonLibrary library;
    // The result is an error that tests false on success, so its Line is read only when loading
    // failed.
    auto e = LoadSkeletons(std::string(VORLA_ASSETS_DIR) + "/skeletons", library);
    ASSERT_FALSE(e) << e->Line();
    const SkeletonData* chest = library.Find("chest");
    ASSERT_NE(chest, nullptr);
    for (const SkeletonBone& bone : chest->bones) {
        // A bone may name no sprite; only a name that is given has to be known.
        if (!bone.sprite.empty()) {
            EXPECT_TRUE(IsSprite(bone.sprite)) << bone.name << ": " << bone.sprite;
        }
    }
}

TEST(KeyBoxes, OnlyTheHatsUpToSevenThatAreLockedCanBeWon) {
    UiFixture f;
    OwnHats(f, {1, 3, 4, 5, 6});
    f.prefs->SetInt(pref_keys::WithNumber(pref_keys::UnlockSkinHatPrefix, 2), 2);  // not 1: not owned
    f.Start();
    EXPECT_EQ(PopupBox::LockedHats(), (std::vector<int>{2, 7}));
}

TEST(KeyBoxes, AKeyOpensOneBoxWhichPaysOnceAfterASecond) {
    UiFixture f;
    // With no hat left to win, the prize can only be gold.
    OwnHats(f, {1, 2, 3, 4, 5, 6, 7});
    HoldKeys(f, 2);
    f.Start();
    PopupBox& popup = OpenBoxes(f);
    EXPECT_FALSE(f.Shown("PopupBox/Card/GetKey")) << "keys in hand: no video offered";
    EXPECT_TRUE(f.Shown("PopupBox/Card/Hint"));
    EXPECT_EQ(f.Text("PopupBox/Card/Hint"), "TAP A BOX TO OPEN IT");
    EXPECT_FALSE(f.Shown("PopupBox/Reward"));
    auto tint = [&](int i) {
        return f.Find("PopupBox/Card/Keys/Key" + std::to_string(i))->GetComponent<Image>()->color;
    };
    // Icon i is lit while i is below the number of keys: with two keys Key1 is lit and Key2 grey.
    // Spending one greys Key1 too.
    EXPECT_EQ(tint(1), (Color{1, 1, 1, 1}));
    EXPECT_EQ(tint(2), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(ChestOf(f, 1).CurrentAnimation(), "idle");

    const int gold = GameData::instance->GetGold();
    const uint64_t seed = SeedWhere([](int r) { return r < 95; });
    EXPECT_TRUE(f.Tap(Box(1)));
    const double opened = f.rt->Time();
    // The key is spent at the tap, a second before the prize is paid.
    EXPECT_EQ(GameData::instance->GetBoxKey(), 1);
    EXPECT_EQ(f.clicks.touches, 1);
    EXPECT_TRUE(popup.IsOpenning);
    EXPECT_EQ(ChestOf(f, 1).CurrentAnimation(), "open");
    EXPECT_FALSE(ChestOf(f, 1).Looping());
    EXPECT_EQ(tint(1), (Color{0.5f, 0.5f, 0.5f, 1}));

    // While it opens, other boxes and the close button do nothing, not even click.
    EXPECT_FALSE(f.Tap(Box(1))) << "an opened box takes no taps";
    // A true Tap here says only that the button took the tap; the unchanged clicks and keys show
    // that the popup ignored it.
    EXPECT_TRUE(f.Tap(Box(0)));
    EXPECT_TRUE(f.Tap("PopupBox/Card/Close"));
    EXPECT_EQ(f.clicks.touches, 1);
    EXPECT_EQ(GameData::instance->GetBoxKey(), 1);
    EXPECT_TRUE(f.Shown("PopupBox"));

    f.RunUntil(opened + 0.95);
    EXPECT_EQ(GameData::instance->GetGold(), gold) << "nothing is paid before the second";
    // The prize is drawn at the payout, not at the tap, so a seed set now still decides it.
    // Seeding this late leaves few frames in which another draw could shift the sequence.
    f.rt->Rng().Seed(seed);
    Random probe(seed);
    // Skips the draw for the kind, which is taken even with no hats left; the next draw is the
    // amount.
    probe.Range(0, 100);
    const int amount = probe.Range(50, 150);
    f.RunUntil(opened + 1.05);
    EXPECT_EQ(GameData::instance->GetGold(), gold + amount);
    EXPECT_TRUE(f.Shown("PopupBox/Reward"));
    EXPECT_EQ(f.Text("PopupBox/Reward/Card/Value"), std::to_string(amount));
    Image* icon = f.Find("PopupBox/Reward/Card/Icon")->GetComponent<Image>();
    EXPECT_EQ(icon->sprite, "coin");
    EXPECT_EQ(icon->Object().GetComponent<WidgetRect>()->size, (Vec2{150, 150}));
    // The reward card stays for two seconds after the payout, so it goes three seconds after the
    // tap.
    f.RunUntil(opened + 2.95);
    EXPECT_TRUE(f.Shown("PopupBox/Reward"));
    f.RunUntil(opened + 3.05);
    EXPECT_FALSE(f.Shown("PopupBox/Reward"));
    EXPECT_FALSE(popup.IsOpenning);
    EXPECT_EQ(GameData::instance->GetGold(), gold + amount) << "paid once";

    // The opened box never opens again, however it is asked.
    popup.OnOpenBox(1);
    // One key is still in hand, so it is not a lack of keys that stops these calls.
    popup.OnOpenBox(7);
    EXPECT_EQ(GameData::instance->GetBoxKey(), 1);
    EXPECT_FALSE(popup.IsOpenning);

    // Closed and opened again in the same scene, it is still open; the others still wait.
    EXPECT_TRUE(f.Tap("PopupBox/Card/Close"));
    EXPECT_FALSE(f.Shown("PopupBox"));
    OpenBoxes(f);
    EXPECT_FALSE(f.Find(Box(1))->GetComponent<Button>()->interactable);
    EXPECT_EQ(ChestOf(f, 1).CurrentAnimation(), "open");
    // The chest stands at the end of its opening and does not play it again.
    EXPECT_TRUE(ChestOf(f, 1).Finished());
    EXPECT_EQ(ChestOf(f, 0).CurrentAnimation(), "idle");
    EXPECT_FALSE(f.Shown("PopupBox/Reward"));
}

TEST(KeyBoxes, AHatPrizeIsOwnedAndShowsOne) {
    UiFixture f;
    // Hat 3 is the only one missing, so a draw of the hat kind is enough to fix the prize.
    OwnHats(f, {1, 2, 4, 5, 6, 7});
    HoldKeys(f, 1);
    f.Start();
    OpenBoxes(f);
    const int gold = GameData::instance->GetGold();
    const uint64_t seed = SeedWhere([](int r) { return r >= 95; });
    EXPECT_TRUE(f.Tap(Box(2)));
    const double opened = f.rt->Time();
    f.RunUntil(opened + 0.95);
    f.rt->Rng().Seed(seed);
    f.RunUntil(opened + 1.05);
    EXPECT_TRUE(GameData::instance->IsUnlockSkinHat(3));
    EXPECT_EQ(GameData::instance->GetUseSkinHatID(), 0) << "won, not worn";
    EXPECT_EQ(GameData::instance->GetGold(), gold);
    EXPECT_EQ(f.Text("PopupBox/Reward/Card/Value"), "1");
    Image* icon = f.Find("PopupBox/Reward/Card/Icon")->GetComponent<Image>();
    EXPECT_EQ(icon->sprite, "skin_hat_3") << "the hat's own picture, as the shop shows it";
    EXPECT_EQ(icon->Object().GetComponent<WidgetRect>()->size, (Vec2{200, 200}));
    // The last key is gone: the video is offered now.
    EXPECT_TRUE(f.Shown("PopupBox/Card/GetKey"));
}

TEST(KeyBoxes, WithoutAKeyABoxDoesNothingAndTheVideoIsOffered) {
    UiFixture f;
    // Today's allowance was already reset (the fixture's clock stands on the 1st).
    f.prefs->SetInt(std::string(pref_keys::DayOfMonth), 1);
    f.prefs->SetInt(std::string(pref_keys::AdsBoxAvaiable), 2);
    f.Start();
    EXPECT_TRUE(f.Tap("PanelStart/Boxes"));
    f.Frames(1);
    PopupBox& popup = *f.Find("PopupBox")->GetComponent<PopupBox>();
    EXPECT_TRUE(f.Shown("PopupBox/Card/GetKey"));
    EXPECT_FALSE(f.Shown("PopupBox/Card/Hint")) << "the offer stands in its place";
    EXPECT_EQ(f.Text("PopupBox/Card/GetKey/Face/Text"), "2/3");
    EXPECT_TRUE(f.Tap(Box(0)));
    f.Frames(2);
    // Neither the start panel's button nor a box refused for want of a key counts as a click.
    EXPECT_EQ(f.clicks.touches, 0);
    EXPECT_FALSE(popup.IsOpenning);
    EXPECT_EQ(ChestOf(f, 0).CurrentAnimation(), "idle");
    EXPECT_TRUE(f.Find(Box(0))->GetComponent<Button>()->interactable);
    EXPECT_TRUE(f.Tap("PopupBox/Card/Close"));
    EXPECT_EQ(f.clicks.touches, 1);
    EXPECT_FALSE(f.Shown("PopupBox"));

    // No video left today: no offer either.
    UiFixture g;
    g.prefs->SetInt(std::string(pref_keys::DayOfMonth), 1);
    g.prefs->SetInt(std::string(pref_keys::AdsBoxAvaiable), 0);
    g.Start();
    OpenBoxes(g);
    EXPECT_FALSE(g.Shown("PopupBox/Card/GetKey"));
    // The label is kept up to date even while its button is hidden.
    EXPECT_EQ(g.Text("PopupBox/Card/GetKey/Face/Text"), "0/3");
    EXPECT_EQ(g.Text("PopupBox/Card/Hint"), "FIND KEYS ON THE MAPS");
}

TEST(KeyBoxes, AWatchedVideoGivesOneKeyEvenWhenThePopupClosedMeanwhile) {
    UiFixture f;
    f.options.ads = AdProviderChoice::Ready;
    f.Start();
    PopupBox& popup = OpenBoxes(f);
    ASSERT_TRUE(f.Shown("PopupBox/Card/GetKey"));
    EXPECT_EQ(f.Text("PopupBox/Card/GetKey/Face/Text"), "3/3");
    EXPECT_TRUE(f.Tap("PopupBox/Card/GetKey"));
    // The offer is withdrawn while a video is pending, so a second one cannot be asked for by
    // tapping.
    EXPECT_FALSE(f.Shown("PopupBox/Card/GetKey"));
    EXPECT_EQ(f.clicks.touches, 1);
    f.RunUntil(f.rt->Time() + f.settings.ready.watchSeconds + 0.2);
    EXPECT_EQ(GameData::instance->GetBoxKey(), 1);
    EXPECT_EQ(GameData::instance->GetAdsBoxAvaiable(), 2);
    EXPECT_EQ(f.Text("PopupBox/Card/GetKey/Face/Text"), "2/3");
    EXPECT_TRUE(f.Shown("PopupBox/Card/GetKey")) << "stays while videos remain, key in hand";
    EXPECT_EQ(f.Find("PopupBox/Card/Keys/Key0")->GetComponent<Image>()->color,
              (Color{1, 1, 1, 1}));

    // The first reward used up the request, so this one finds nothing to answer and must change
    // neither the keys nor the allowance.
    popup.GetAdsKeySuccess();  // a second reward for the same video
    EXPECT_EQ(GameData::instance->GetBoxKey(), 1);
    EXPECT_EQ(GameData::instance->GetAdsBoxAvaiable(), 2);

    // Asked for, then the popup closed before the reward came: the key still arrives, once.
    EXPECT_TRUE(f.Tap("PopupBox/Card/GetKey"));
    EXPECT_TRUE(f.Tap("PopupBox/Card/Close"));
    f.RunUntil(f.rt->Time() + f.settings.ready.watchSeconds + 0.2);
    // The reward has already reached the hidden popup; this extra call must not raise the keys
    // from 2 to 3.
    popup.GetAdsKeySuccess();
    EXPECT_FALSE(f.Shown("PopupBox"));
    EXPECT_EQ(GameData::instance->GetBoxKey(), 2);
    EXPECT_EQ(GameData::instance->GetAdsBoxAvaiable(), 1);

    // A full key ring would lose the key: the video is not offered and no allowance goes.
    HoldKeys(f, 3);
    OpenBoxes(f);
    // Called directly because the button is hidden, which shows that the method itself refuses
    // when three keys are held.
    popup.GetAdsKey();
    f.RunUntil(f.rt->Time() + f.settings.ready.watchSeconds + 0.2);
    EXPECT_EQ(GameData::instance->GetBoxKey(), 3);
    EXPECT_EQ(GameData::instance->GetAdsBoxAvaiable(), 1);
    EXPECT_FALSE(f.Shown("PopupBox/Card/GetKey"));
}

}  // namespace
}  // namespace vorla::testing
