/*
 * Runs GameData inside a small runtime and checks what it leaves in the preference store. Launch
 * ends the previous runtime, builds a new one around the same store and runs a frame, after which
 * GameData::instance can be used. Since the store outlives the runtime, calling Launch again acts
 * as a restart of the game, and setting clock.date before it chooses the day that restart sees.
 * The table tests then either write through GameData and read the store, or write the store and
 * read through GameData, so the two sides check each other.
 */
#include "progress/game_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/scene.h"
#include "core/scene_object.h"
#include "host/prefs/pref_store.h"
#include "host/scene/runtime_fixture.h"

namespace vorla {
namespace {

// Launches of the game over one store that outlives them, as the disk does.
class GameDataTest : public ::testing::Test, protected testing::RuntimeFixture {
protected:
    GameDataTest() {
        registry.Register<GameData>("GameData");
        // Launches happen on the 5th unless a test moves the clock, which is why a fresh store
        // ends up with DayOfMonth at 5.
        clock.date = {2026, 3, 5};
    }
    // The store is a member of this class while the runtime belongs to the base fixture. Members
    // of the derived class are destroyed first, so without this reset the store would go while the
    // game still pointed to it.
    ~GameDataTest() override { rt.reset(); }  // the game goes before the store it wrote to
    // A fresh runtime whose start scene holds one GameData with `fields`; the previous
    // launch ends first, and its GameData with it.
    void Launch(const std::string& fields = "{}") {
        rt.reset();
        NewContent();
        auto scene = [](const std::string& name, const std::string& f) {
            return R"({"objects": [{"name": ")" + name +
                   R"(", "components": [{"type": "GameData", "fields": )" + f + "}]}]}";
        };
        ASSERT_FALSE(content->AddScene("Start", "Start.json", scene("GameData", fields)));
        // A second scene to load later, with a GameData of its own. Its allowance of 9 differs
        // from the default 5, so the stored number tells which of the two objects did the refill.
        ASSERT_FALSE(
            content->AddScene("Again", "Again.json", scene("Newcomer", R"({"AdsSpinMax": 9})")));
        Boot("Start");
        // The store is handed over before Start, so it is already there when the scene's objects
        // come to life.
        rt->AddService<Prefs>(store.get());
        rt->Start();
        rt->RunFrame();
        ASSERT_NE(GameData::instance, nullptr);
    }
    std::map<std::string, int> Stored() const {
        std::map<std::string, int> out;
        // Reading a value as int throws if the entry has another type, so this also checks that
        // whole numbers are all the game stores.
        for (const auto& [key, value] : store->Sorted())
            out[key] = std::get<int>(value);
        return out;
    }

    // Made once per test, as gtest builds a new fixture object for each one. It survives repeated
    // launches within a test but carries nothing into the next.
    std::unique_ptr<PrefStore> store = PrefStore::InMemory();
};

TEST_F(GameDataTest, FirstLaunchStartsFreshAndStoresToday) {
    Launch();
    const GameData& g = *GameData::instance;
    // Level, gold, box keys, worn skins and the switches do not appear in the stored entries
    // below, so the values read here are what the getters answer for a missing key.
    EXPECT_EQ(g.GetLevel(), 1);
    EXPECT_EQ(g.GetGold(), 0);
    EXPECT_EQ(g.GetBoxKey(), 0);
    EXPECT_TRUE(g.IsUnlockSkinBody(1));
    EXPECT_TRUE(g.IsUnlockSkinVorla(1));
    EXPECT_FALSE(g.IsUnlockSkinBody(2));
    EXPECT_FALSE(g.IsUnlockSkinHat(1));
    EXPECT_EQ(g.GetUseSkinBodyID(), 1);
    EXPECT_EQ(g.GetUseSkinVorlaID(), 1);
    EXPECT_EQ(g.GetUseSkinHatID(), 0);
    EXPECT_TRUE(g.IsSoundOn());
    EXPECT_TRUE(g.IsMusicOn());
    EXPECT_FALSE(g.IsRateGame());
    EXPECT_EQ(g.GetAdsSpinAvaiable(), 5);
    EXPECT_EQ(g.GetAdsBoxAvaiable(), 3);
    EXPECT_TRUE(g.IsFreeSpin());
    // Exactly these entries, under these exact keys: players' saves depend on the texts.
    EXPECT_EQ(Stored(), (std::map<std::string, int>{{"AdsBoxAvaiable", 3},
                                                    {"AdsSpinAvaiable", 5},
                                                    {"DayOfMonth", 5},
                                                    {"FreeSpin", 0},
                                                    {"IsUnlockSkin_Body_1", 1},
                                                    {"IsUnlockSkin_Vorla_1", 1}}));
}

TEST_F(GameDataTest, EachChangeWritesExactlyItsOwnKey) {
    struct Row {
        const char* op;
        std::function<void(GameData&)> run;
        std::string key;
        int value;
    };
    const Row rows[] = {
        {"IncreaseLevel", [](GameData& g) { g.IncreaseLevel(); }, "Level", 2},
        {"SetLevel", [](GameData& g) { g.SetLevel(12); }, "Level", 12},
        {"AddGold", [](GameData& g) { g.AddGold(150); }, "GoldValue", 150},
        {"IncreaseBoxKey", [](GameData& g) { g.IncreaseBoxKey(); }, "BoxKey", 1},
        {"ConsumeAdsBoxAvaiable", [](GameData& g) { g.ConsumeAdsBoxAvaiable(); }, "AdsBoxAvaiable",
         2},
        {"ConsumeAdsSpinAvaiable", [](GameData& g) { g.ConsumeAdsSpinAvaiable(); },
         "AdsSpinAvaiable", 4},
        {"SaveFreeSpin", [](GameData& g) { g.SaveFreeSpin(1); }, "FreeSpin", 1},
        {"ChangeSoundState", [](GameData& g) { g.ChangeSoundState(); }, "SoundState", 1},
        {"ChangeMusicState", [](GameData& g) { g.ChangeMusicState(); }, "MusicState", 1},
        {"SaveRateGame", [](GameData& g) { g.SaveRateGame(); }, "RateGame", 1},
        {"UseSkinHat", [](GameData& g) { g.UseSkinHat(3); }, "UsingSkin_Hat", 3},
        {"UseSkinBody", [](GameData& g) { g.UseSkinBody(4); }, "UsingSkin_Body", 4},
        {"UseSkinVorla", [](GameData& g) { g.UseSkinVorla(2); }, "UsingSkin_Vorla", 2},
        {"UnlockSkinHat", [](GameData& g) { g.UnlockSkinHat(4); }, "IsUnlockSkin_Hat_4", 1},
        {"UnlockSkinBody", [](GameData& g) { g.UnlockSkinBody(12); }, "IsUnlockSkin_Body_12", 1},
        {"UnlockSkinVorla", [](GameData& g) { g.UnlockSkinVorla(3); }, "IsUnlockSkin_Vorla_3", 1},
        {"IncreaseSkinHatVideoWatched", [](GameData& g) { g.IncreaseSkinHatVideoWatched(10); },
         "VideoWatched_Hat_10", 1},
        {"IncreaseSkinBodyVideoWatched", [](GameData& g) { g.IncreaseSkinBodyVideoWatched(2); },
         "VideoWatched_Body_2", 1},
        {"IncreaseSkinVorlaVideoWatched", [](GameData& g) { g.IncreaseSkinVorlaVideoWatched(4); },
         "VideoWatched_Vorla_4", 1},
    };
    Launch();
    for (const Row& row : rows) {
        // The whole store is copied before the call and one entry is changed in the copy, so a
        // stray write to another key fails the row too. Rows share one launch and build on each
        // other: the level goes to 2 in the first row and to 12 in the second.
        auto expected = Stored();
        expected[row.key] = row.value;
        row.run(*GameData::instance);
        EXPECT_EQ(Stored(), expected) << row.op;
    }
}

TEST_F(GameDataTest, GettersReadTheStoreAsItIsNow) {
    struct Row {
        std::string key;
        int stored;
        // Yes-or-no getters are turned into 0 or 1 so that all rows fit one function type.
        std::function<int(const GameData&)> read;
        int expected;
    };
    const Row rows[] = {
        {"Level", 9, [](const GameData& g) { return g.GetLevel(); }, 9},
        {"GoldValue", 42, [](const GameData& g) { return g.GetGold(); }, 42},
        {"BoxKey", 2, [](const GameData& g) { return g.GetBoxKey(); }, 2},
        {"UsingSkin_Body", 5, [](const GameData& g) { return g.GetUseSkinBodyID(); }, 5},
        {"VideoWatched_Body_13", 2, [](const GameData& g) { return g.GetSkinBodyVideoWatched(13); },
         2},
        // Owned and rated mean exactly 1; the switches and the free spin mean exactly 0.
        {"IsUnlockSkin_Hat_4", 2, [](const GameData& g) { return int{g.IsUnlockSkinHat(4)}; }, 0},
        {"IsUnlockSkin_Hat_4", 1, [](const GameData& g) { return int{g.IsUnlockSkinHat(4)}; }, 1},
        {"RateGame", 2, [](const GameData& g) { return int{g.IsRateGame()}; }, 0},
        {"FreeSpin", 7, [](const GameData& g) { return int{g.IsFreeSpin()}; }, 0},
        {"SoundState", 1, [](const GameData& g) { return int{g.IsSoundOn()}; }, 0},
        {"MusicState", 2, [](const GameData& g) { return int{g.IsMusicOn()}; }, 0},
    };
    Launch();
    for (const Row& row : rows) {
        // The value goes straight into the store after launch, so a GameData that kept its own
        // copy from startup would answer with an old number.
        store->SetInt(row.key, row.stored);
        EXPECT_EQ(row.read(*GameData::instance), row.expected) << row.key << " = " << row.stored;
    }
}

TEST_F(GameDataTest, BalancesClampWhereTheyShouldAndNowhereElse) {
    struct Row {
        const char* op;
        std::string key;
        int start;
        std::function<void(GameData&)> run;
        int expected;
    };
    const Row rows[] = {
        {"ConsumeGold(500) with 300", "GoldValue", 300, [](GameData& g) { g.ConsumeGold(500); }, 0},
        {"ConsumeGold(100) with 300", "GoldValue", 300, [](GameData& g) { g.ConsumeGold(100); },
         200},
        {"AddGold at the top of int", "GoldValue", INT_MAX, [](GameData& g) { g.AddGold(1); },
         INT_MAX},
        {"IncreaseBoxKey at the cap", "BoxKey", 3, [](GameData& g) { g.IncreaseBoxKey(); }, 3},
        {"ConsumeBoxKey with none", "BoxKey", 0, [](GameData& g) { g.ConsumeBoxKey(); }, 0},
        {"ConsumeBoxKey above the cap", "BoxKey", 5, [](GameData& g) { g.ConsumeBoxKey(); }, 3},
        {"ConsumeAdsSpinAvaiable at 0", "AdsSpinAvaiable", 0,
         [](GameData& g) { g.ConsumeAdsSpinAvaiable(); }, -1},
        {"ConsumeAdsBoxAvaiable at 0", "AdsBoxAvaiable", 0,
         [](GameData& g) { g.ConsumeAdsBoxAvaiable(); }, -1},
        {"ChangeSoundState twice", "SoundState", 0,
         [](GameData& g) {
             g.ChangeSoundState();
             g.ChangeSoundState();
         },
         0},
        {"ChangeMusicState twice", "MusicState", 1,
         [](GameData& g) {
             g.ChangeMusicState();
             g.ChangeMusicState();
         },
         1},
        {"IncreaseSkinHatVideoWatched at the top of int", "VideoWatched_Hat_1", INT_MAX,
         [](GameData& g) { g.IncreaseSkinHatVideoWatched(1); }, INT_MAX},
    };
    Launch();
    for (const Row& row : rows) {
        // Each row sets its own start value, so the order of rows does not matter. Gold stops at
        // 0: 300 less 500 would be -200. Box keys are capped after the subtraction, so 5 becomes 4
        // and then 3. The ad counters have no floor and go from 0 to -1.
        store->SetInt(row.key, row.start);
        row.run(*GameData::instance);
        // The fallback of -99 is no row's expected value, so a missing key cannot pass for a right
        // answer.
        EXPECT_EQ(store->GetInt(row.key, -99), row.expected) << row.op;
    }
}

TEST_F(GameDataTest, DailyCheckRefillsOnAnotherDayOfTheMonthOnly) {
    struct Row {
        Date second;
        std::string fields;
        bool refilled;
        int spins;
        // Despite its name this is compared with the ad box allowance, not with the box keys.
        int keys;
    };
    const Row rows[] = {
        {{2026, 3, 5}, "{}", false, 4, 2},
        {{2026, 3, 6}, "{}", true, 5, 3},
        // Only the day's number is compared.
        {{2026, 4, 5}, "{}", false, 4, 2},
        {{2026, 3, 6}, R"({"AdsSpinMax": 7, "AdsBoxMax": 4})", true, 7, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.second.ToString() + " " + row.fields);
        // The game has to end before its store is replaced. The reset inside Launch would come too
        // late, because the old store would already be destroyed.
        rt.reset();
        store = PrefStore::InMemory();
        clock.date = {2026, 3, 5};
        Launch();
        // Uses up one of each, leaving 4 spins, 2 boxes and a spent free spin. Without this a day
        // that refills and a day that does not would look the same.
        GameData::instance->ConsumeAdsSpinAvaiable();
        GameData::instance->ConsumeAdsBoxAvaiable();
        GameData::instance->SaveFreeSpin(1);
        clock.date = row.second;
        // The row's fields apply to this second launch alone, so the allowances of 7 and 4 can
        // reach the store through the refill and in no other way.
        Launch(row.fields);
        const GameData& g = *GameData::instance;
        EXPECT_EQ(g.GetAdsSpinAvaiable(), row.spins);
        EXPECT_EQ(g.GetAdsBoxAvaiable(), row.keys);
        // SaveFreeSpin(1) marked the spin as used, so it can be free again just when the daily
        // check has reset it.
        EXPECT_EQ(g.IsFreeSpin(), row.refilled);
        EXPECT_EQ(store->GetInt("DayOfMonth", -1), row.second.day);
    }
}

TEST_F(GameDataTest, LaterGameDataIsRemovedButStillRunsTheDailyCheck) {
    Launch();
    GameData* first = GameData::instance;
    first->AddGold(100);
    // The new day has to be set before the scene loads. On the same day the newcomer's check would
    // refill nothing and the spins would stay at 5.
    clock.date = {2026, 3, 6};
    rt->LoadScene("Again", LoadMode::Replace);
    rt->RunFrame();
    rt->RunFrame();
    EXPECT_EQ(GameData::instance, first);
    EXPECT_FALSE(first->Object().IsDestroyed());
    // The first object lives in a persistent scene, which is why loading with Replace leaves it
    // and its instance pointer in place.
    EXPECT_TRUE(first->Object().GetScene()->Persistent());
    EXPECT_TRUE(rt->FindScene("Again")->Roots().empty()) << "the newcomer's object is gone";
    EXPECT_EQ(first->GetGold(), 100);
    // The newcomer's check ran with its own allowance.
    EXPECT_EQ(first->GetAdsSpinAvaiable(), 9);
    // The newcomer stored the 6th before it went, so its check did the complete daily update and
    // not just the refill.
    EXPECT_EQ(store->GetInt("DayOfMonth", -1), 6);
}

}  // namespace
}  // namespace vorla
