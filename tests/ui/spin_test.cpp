/*
 * Checks the lucky wheel in three ways: which prizes fill its slots, which slot a draw picks, and
 * how one free spin runs from tap to close. The wheel tests store the owned hats first, then start
 * the scenes, then open the popup, which exists only once Start has loaded the main scene. The
 * draw test needs no scene and works on a bare ChanceTable. The free spin test steps time forward
 * and ties the gold balance to the angle at which the wheel rests.
 */
#include <gtest/gtest.h>

#include "core/random.h"
#include "core/widget_image.h"
#include "progress/game_data.h"
#include "progress/pref_keys.h"
#include "ui/popup_spin.h"
#include "ui/ui_fixture.h"

namespace vorla::testing {
namespace {

// Works before Start because the fixture creates its store on construction, so the hats are
// already there when the services come up.
void OwnHats(UiFixture& f, const std::vector<int>& ids) {
    for (int id : ids)
        f.prefs->SetInt(pref_keys::WithNumber(pref_keys::UnlockSkinHatPrefix, id), 1);
}

PopupSpin& OpenWheel(UiFixture& f) {
    f.Ui().OnShowPopupSpin();
    return *f.Find("PopupSpin")->GetComponent<PopupSpin>();
}

TEST(LuckySpin, SlotsTakeTheLowestLockedHatsAndTheWeightsFollow) {
    struct Case {
        // A vector, not an initializer_list: the list's array would die with the line that
        // built the table.
        std::vector<int> owned;
        std::vector<std::string> types;
        int total;
    };
    // Hats 1 to 5 that are not owned fill slots 0, 3 and 6 in rising order, and gold takes what is
    // left. Owning 1 and 4 leaves 2, 3 and 5, so all three slots hold skins and the total falls
    // from 148 to 103.
    const std::vector<Case> cases = {
        {{1, 2, 3, 4, 5}, {"GOLD", "GOLD", "GOLD", "GOLD", "GOLD", "GOLD", "GOLD", "GOLD"}, 148},
        {{1, 2, 3, 5}, {"SKIN", "GOLD", "GOLD", "GOLD", "GOLD", "GOLD", "GOLD", "GOLD"}, 138},
        {{1, 4}, {"SKIN", "GOLD", "GOLD", "SKIN_3", "GOLD", "GOLD", "SKIN_5", "GOLD"}, 103},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, as OwnHats only adds hats and would carry them over.
        UiFixture f;
        OwnHats(f, c.owned);
        OwnHats(f, {6, 7});  // hats above 5 never reach the wheel either way
        f.Start();
        PopupSpin& spin = OpenWheel(f);
        std::vector<std::string> types;
        for (const LootItem& item : spin.chanceTable.m_DropItem)
            types.push_back(item.type);
        EXPECT_EQ(types, c.types) << c.total;
        EXPECT_EQ(spin.chanceTable.Total(), c.total);
    }
    // Only hat 4 is locked here, so slot 0 takes it while slots 3 and 6 fall back to gold.
    UiFixture f;
    OwnHats(f, {1, 2, 3, 5});
    f.Start();
    PopupSpin& spin = OpenWheel(f);
    EXPECT_EQ(spin.chanceTable.m_DropItem[0].subID, 4);
    EXPECT_EQ(spin.chanceTable.m_DropItem[3].value, 350);
    EXPECT_EQ(spin.chanceTable.m_DropItem[6].value, 500);
    EXPECT_FALSE(f.Shown("PopupSpin/Wheel/Slot0/Value")) << "a skin shows no number";
    auto icon = [&f](int slot) {
        return f.Find("PopupSpin/Wheel/Slot" + std::to_string(slot) + "/Icon")
            ->GetComponent<Image>()
            ->sprite;
    };
    EXPECT_EQ(icon(0), "skin_hat_4") << "the hat's own picture, as the shop shows it";
    EXPECT_EQ(icon(1), spin.SprGoldItem);
    EXPECT_EQ(f.Text("PopupSpin/Wheel/Slot6/Value"), "500");
}

TEST(LuckySpin, DrawsLandOnTheRunningSums) {
    ChanceTable table;
    const int weights[] = {15, 15, 30, 30, 20, 15, 15, 8};
    for (int i = 0; i < 8; ++i)
        table.AddDropItem({i, 0, "GOLD", 100, weights[i]});
    // The running sums are 15, 30, 60, 90, 110, 125, 140 and 148. A draw takes the first slot
    // whose sum is above it: 14 gives slot 0, 15 gives slot 1, and 147 is the last valid draw.
    const std::pair<int, int> edges[] = {{0, 0},   {14, 0},  {15, 1},  {29, 1},  {30, 2},
                                         {59, 2},  {60, 3},  {89, 3},  {90, 4},  {109, 4},
                                         {110, 5}, {124, 5}, {125, 6}, {140, 7}, {147, 7}};
    for (auto [r, slot] : edges)
        EXPECT_EQ(table.ItemAt(r)->id, slot) << r;
    EXPECT_FALSE(ChanceTable{}.RandomItem(*std::make_unique<Random>(1)).has_value());
    // Many draws against the weights: each slot within five standard deviations.
    Random rng(7);
    int counts[8] = {};
    // A thousand draws per unit of weight, so slot 7 with weight 8 expects 8000, give or take
    // about 435.
    const int n = 148000;
    for (int i = 0; i < n; ++i)
        ++counts[table.RandomItem(rng)->id];
    for (int i = 0; i < 8; ++i) {
        const double p = weights[i] / 148.0;
        EXPECT_NEAR(counts[i], n * p, 5 * std::sqrt(n * p * (1 - p))) << i;
    }
}

TEST(LuckySpin, AFreeSpinPaysOnceAndTheCloseWaitsForTheWheel) {
    UiFixture f;
    OwnHats(f, {1, 2, 3, 4, 5});  // gold only, so the prize shows in the balance
    f.Start();
    PopupSpin& spin = OpenWheel(f);
    const int before = GameData::instance->GetGold();
    ASSERT_TRUE(f.Shown("PopupSpin/Free"));
    EXPECT_TRUE(f.Tap("PopupSpin/Free"));
    EXPECT_FALSE(f.Shown("PopupSpin/Free"));
    EXPECT_FALSE(GameData::instance->IsFreeSpin());
    EXPECT_TRUE(spin.IsSpinning);
    // RunUntil takes an absolute time, hence the current time plus a step.
    f.RunUntil(f.rt->Time() + 2);
    EXPECT_TRUE(f.Tap("PopupSpin/Close"));
    EXPECT_TRUE(f.Shown("PopupSpin")) << "the close is ignored while the wheel turns";
    f.RunUntil(f.rt->Time() + 3.2);
    const int paid = GameData::instance->GetGold() - before;
    EXPECT_GE(paid, 200);
    EXPECT_LE(paid, 600);
    // The wheel stops on a slot of the paid amount: that slot sits under the pointer.
    bool underPointer = false;
    for (const LootItem& item : spin.chanceTable.m_DropItem) {
        // Slots sit 45 degrees apart. The inner fmod can be negative, so a turn is added and
        // wrapped again: angle 100 with id 2 gives -10, then 350, which is 10 degrees off the
        // pointer.
        const float off = std::fmod(
            std::fmod(-spin.WheelAngle() + 45.0f * static_cast<float>(item.id), 360.0f) + 360.0f,
            360.0f);
        if (item.value == paid && (off <= 15.01f || off >= 344.99f)) underPointer = true;
    }
    EXPECT_TRUE(underPointer);
    f.RunUntil(f.rt->Time() + 3.6);
    EXPECT_FALSE(spin.IsSpinning);
    // The same amount after the wheel has finished shows that the prize was not paid a second
    // time.
    EXPECT_EQ(GameData::instance->GetGold() - before, paid);
    EXPECT_TRUE(f.Tap("PopupSpin/Close"));
    EXPECT_FALSE(f.Shown("PopupSpin"));
}

}  // namespace
}  // namespace vorla::testing
