/*
 * Checks the countdown, clock, hider icons and booster marks of the in-game panel, the labels of
 * the home panel, and when the rate prompt opens. Each test builds its own UiFixture and calls
 * Start on it; preferences are stored before Start so that the screens come up with them. After
 * that the tests call the UI directly or tap by path, then read back widget text, colour, sprite
 * and visibility. Where a panel is expected to notice a change by itself, a frame is run before
 * the check.
 */
#include <gtest/gtest.h>

#include "actors/booster_control.h"
#include "core/widget_image.h"
#include "progress/game_data.h"
#include "progress/pref_keys.h"
#include "ui/ui_fixture.h"

namespace vorla::testing {
namespace {

TEST(Hud, ReadyTextsCountDownToGo) {
    UiFixture f;
    f.Start();
    struct Case {
        bool hide;
        int time;
        const char* text;
    };
    // The flag picks the wording while time is above zero. From zero down the text is GO!, tried
    // with the flag set at 0 and clear at -1.
    for (const Case& c : {Case{false, 3, "START IN 3"}, Case{true, 2, "TIME TO HIDE 2"},
                          Case{true, 0, "GO!"}, Case{false, -1, "GO!"}}) {
        f.Ui().UpdateReadyTime(c.hide, c.time);
        EXPECT_EQ(f.Text("PanelInGame/Ready"), c.text) << c.hide << " " << c.time;
    }
    // The panel goes up first, so that the label's vanishing below can be laid to
    // StopUpdateReadyTime.
    f.Ui().ShowPanelInGame();
    EXPECT_TRUE(f.Shown("PanelInGame/Ready"));
    f.Ui().StopUpdateReadyTime();
    EXPECT_FALSE(f.Shown("PanelInGame/Ready"));
}

TEST(Hud, ClockTurnsRedFromFiveSeconds) {
    UiFixture f;
    f.Start();
    struct Case {
        float time;
        const char* text;
        bool red;
    };
    // The colour follows the raw time, not the digits: 5.9 reads 00:05 like 5 does but stays
    // white. Minutes wrap at the hour, so 3600 reads 00:00 and is still white, while -3 is held at
    // 00:00 and is red.
    for (const Case& c : {Case{65, "01:05", false}, Case{6, "00:06", false}, Case{5, "00:05", true},
                          Case{0, "00:00", true}, Case{3600, "00:00", false},
                          Case{5.9f, "00:05", false}, Case{-3, "00:00", true}}) {
        f.Ui().UpdateGameTime(c.time);
        Label* clock = f.Find("PanelInGame/Clock")->GetComponent<Label>();
        EXPECT_EQ(clock->text, c.text) << c.time;
        // White and red share a full red channel, so green is what tells them apart.
        EXPECT_EQ(clock->color.g, c.red ? 0.0f : 1.0f) << c.time;
        EXPECT_EQ(clock->color.r, 1.0f);
    }
}

TEST(Hud, HiderIconsShowTheTargetAndTheCaught) {
    UiFixture f;
    f.Start();
    f.Ui().ShowPanelInGame();
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(f.Shown("PanelInGame/Hiders/Hider" + std::to_string(i))) << i;
    // Two caught of five: icons 0 and 1 are caught, 2 to 4 free, 5 to 7 hidden.
    f.Ui().UpdateHideIcons(2, 5);
    for (int i = 0; i < 8; ++i) {
        const std::string path = "PanelInGame/Hiders/Hider" + std::to_string(i);
        EXPECT_EQ(f.Shown(path), i < 5) << i;
        if (i < 5) {
            EXPECT_EQ(f.Find(path)->GetComponent<Image>()->sprite,
                      i < 2 ? "hider_caught" : "hider_free")
                << i;
        }
    }
    // More hiders than icons shows every icon and nothing beyond.
    f.Ui().UpdateHideIcons(0, 12);
    EXPECT_TRUE(f.Shown("PanelInGame/Hiders/Hider7"));
}

TEST(Hud, HomePanelShowsGoldLevelAndHeldKeys) {
    UiFixture f;
    f.prefs->SetInt(std::string(pref_keys::BoxKey), 2);
    f.prefs->SetInt(std::string(pref_keys::Gold), 1250);
    f.Start(7);
    f.Frames(1);
    EXPECT_TRUE(f.Shown("PanelStart"));
    EXPECT_FALSE(f.Shown("PanelInGame"));
    EXPECT_EQ(f.Text("PanelStart/Gold/Value"), "1250");
    EXPECT_EQ(f.Text("PanelStart/Level"), "LEVEL 7");
    for (int i = 0; i < 3; ++i) {
        // A held key keeps its full colour and a missing one is dimmed to half; with two held,
        // Key2 is the dim one.
        const Color c =
            f.Find("PanelStart/Keys/Key" + std::to_string(i))->GetComponent<Image>()->color;
        EXPECT_EQ(c.r, i < 2 ? 1.0f : 0.5f) << i;
    }
}

TEST(Hud, TheSettingsButtonClicksAndOpensSettings) {
    UiFixture f;
    f.Start();
    EXPECT_TRUE(f.Tap("PanelStart/Setting"));
    EXPECT_EQ(f.clicks.touches, 1);
    EXPECT_TRUE(f.Shown("PopupSetting"));
    // The popup's backdrop keeps taps off the home panel below.
    EXPECT_FALSE(f.Tap("PanelStart/Setting"));
}

TEST(Hud, BoosterIndicatorsFollowTheRunningBoosters) {
    UiFixture f;
    f.Start();
    f.Ui().ShowPanelInGame();
    f.Frames(2);
    for (const char* b : {"Speed", "SpeedX2", "Ghost"})
        EXPECT_FALSE(f.Shown(std::string("PanelInGame/Boosters/") + b)) << b;
    // Added after the panel has already run frames, so the indicators must pick it up in the
    // single frame that follows.
    auto* boosters = f.rt->CreateObject("Player")->AddComponent<BoosterControl>();
    boosters->SpeedTime = 3;        // half of its six seconds
    boosters->GhoostTime = -0.01f;  // just run out
    f.Frames(1);
    EXPECT_TRUE(f.Shown("PanelInGame/Boosters/Speed"));
    EXPECT_FALSE(f.Shown("PanelInGame/Boosters/Ghost"));
    EXPECT_FALSE(f.Shown("PanelInGame/Boosters/SpeedX2"));
    // 3 / 6 = 0.5; the tolerance of 0.01 is 0.06 seconds, room for one frame of countdown.
    EXPECT_NEAR(f.Find("PanelInGame/Boosters/Speed/Fill")->GetComponent<Image>()->fillAmount, 0.5f,
                0.01f);
}

TEST(RatePrompt, OpensOncePerFifthLevelUntilRated) {
    struct Case {
        int level;
        bool rated;
        bool opens;
    };
    // 10 is a multiple of five and opens the prompt, 11 is not, and 5 is held back by the stored
    // rating alone.
    for (const Case& c : {Case{10, false, true}, Case{11, false, false}, Case{5, true, false}}) {
        UiFixture f;
        if (c.rated) f.prefs->SetInt(std::string(pref_keys::RateGame), 1);
        f.Start(c.level, true);
        EXPECT_EQ(f.Shown("PopupRate"), c.opens) << c.level;
        // The home panel stands under the prompt either way.
        EXPECT_TRUE(f.Shown("PanelStart")) << c.level;
        // The mark is kept per level and written just when the prompt opens.
        EXPECT_EQ(f.prefs->GetInt(pref_keys::ShowRateInLevel(c.level), 0), c.opens ? 1 : 0);
    }
}

TEST(RatePrompt, ANextVisitToTheSameLevelDoesNotOpenIt) {
    UiFixture f;
    // Level 10 opens the prompt in the test above, so this mark is what keeps it shut here.
    f.prefs->SetInt(pref_keys::ShowRateInLevel(10), 1);
    f.Start(10, true);
    EXPECT_FALSE(f.Shown("PopupRate"));
}

}  // namespace
}  // namespace vorla::testing
