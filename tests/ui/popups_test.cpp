/*
 * Runs the mode, lose, win, settings, rate and debug popups through their timing, their payouts
 * and what they store. A test opens a popup through the UI or a tap, advances the fixture's clock
 * by frames or seconds, and then compares widgets with GameData and the preferences. Reward
 * callbacks are called directly on the win popup, which allows repeats and late arrivals that taps
 * could not produce. Preferences that decide what a popup offers are stored before Start.
 */
#include <gtest/gtest.h>

#include "core/widget_image.h"
#include "core/widget_text_input.h"
#include "progress/game_data.h"
#include "progress/pref_keys.h"
#include "ui/popup_win.h"
#include "ui/ui_fixture.h"

namespace vorla::testing {
namespace {

// The path must name an object that carries an Image.
float FillOf(UiFixture& f, const std::string& path) {
    return f.Find(path)->GetComponent<Image>()->fillAmount;
}

TEST(ModePopup, TheFreeChoiceComesAfterTwoSecondsAndAVideoLessChoiceDoesNothing) {
    UiFixture f;
    f.Start(5);
    f.Ui().OnShowPopupSelectMode();
    f.Frames(1);
    EXPECT_TRUE(f.Shown("PopupSelectMode/Card/Seek"));
    EXPECT_FALSE(f.Shown("PopupSelectMode/Card/Default"));
    // The two waits straddle the two-second mark: about 1.8 seconds in the free choice is still
    // hidden, and about 2.05 seconds in it stands.
    f.RunUntil(f.rt->Time() + 1.8);
    EXPECT_FALSE(f.Shown("PopupSelectMode/Card/Default"));
    f.RunUntil(f.rt->Time() + 0.25);
    EXPECT_TRUE(f.Shown("PopupSelectMode/Card/Default"));
    // No video is ready: the popup waits as it was.
    EXPECT_TRUE(f.Tap("PopupSelectMode/Card/Hide"));
    f.Frames(2);
    EXPECT_TRUE(f.Shown("PopupSelectMode"));
    // The tap counts as a click even though the choice led nowhere.
    EXPECT_EQ(f.clicks.touches, 1);
}

TEST(LosePopup, TheReviveWindowRunsSixSecondsThenOffersOnlyAReplay) {
    UiFixture f;
    f.Start();
    f.Ui().OnShowPopupLose(true);
    EXPECT_TRUE(f.Shown("PopupLose/Card/Revive"));
    EXPECT_FALSE(f.Shown("PopupLose/Card/Close"));
    EXPECT_EQ(FillOf(f, "PopupLose/Card/Revive/Ring"), 1.0f);
    // 2.9 and then 3.1 seconds straddle the middle of the window, where the way out appears beside
    // the revive offer.
    f.RunUntil(f.rt->Time() + 2.9);
    EXPECT_FALSE(f.Shown("PopupLose/Card/Close"));
    f.RunUntil(f.rt->Time() + 0.2);
    EXPECT_TRUE(f.Shown("PopupLose/Card/Close"));
    EXPECT_EQ(f.Text("PopupLose/Card/Close/Face/Text"), "NO THANKS!");
    // 3.1 of 6 seconds are gone, so the ring holds 2.9 / 6, about 0.48.
    EXPECT_NEAR(FillOf(f, "PopupLose/Card/Revive/Ring"), 0.48f, 0.02f);
    // 3.1 + 3.1 = 6.2 seconds, just past the window. The same Close button stays and changes its
    // text from refusing the revive to replaying.
    f.RunUntil(f.rt->Time() + 3.1);
    f.Frames(1);
    EXPECT_EQ(f.Text("PopupLose/Card/Close/Face/Text"), "REPLAY!");
    EXPECT_FALSE(f.Shown("PopupLose/Card/Revive"));
    // The ring must stop at zero; the tolerance of the next check would let a slightly negative
    // fill through.
    EXPECT_GE(FillOf(f, "PopupLose/Card/Revive/Ring"), 0.0f);
    EXPECT_NEAR(FillOf(f, "PopupLose/Card/Revive/Ring"), 0.0f, 1e-4f);
}

TEST(LosePopup, WithoutReviveTheReplayShowsFromTheFirstFrame) {
    UiFixture f;
    f.Start();
    // With false there is no revive window to wait out, so one frame is enough for the replay
    // button.
    f.Ui().OnShowPopupLose(false);
    f.Frames(1);
    EXPECT_FALSE(f.Shown("PopupLose/Card/Revive"));
    EXPECT_TRUE(f.Shown("PopupLose/Card/Close"));
    EXPECT_EQ(f.Text("PopupLose/Card/Close/Face/Text"), "REPLAY!");
    EXPECT_FALSE(f.Shown("Joystick"));
}

// One win seen from the stored count before it: the percentage shown, the bar's fill before and
// after, and whether that win completes the bar and offers the skin.
struct WinCase {
    int storedCount;
    const char* percent;
    float from, to;
    bool offers;
};

TEST(WinPopup, TheBarStepsTowardTheLowestBodyNotOwned) {
    // A win is worth a fifth of the bar. From a count of 0 it goes from 0 to 0.2, and from 4 it
    // goes from 0.8 to 1, which triggers the offer.
    for (const WinCase& c :
         {WinCase{0, "20%", 0.0f, 0.2f, false}, WinCase{4, "100%", 0.8f, 1.0f, true}}) {
        UiFixture f;
        f.prefs->SetInt(std::string(pref_keys::WinCount), c.storedCount);
        // Bodies 1 and 3 are owned, so the offer must be 2: the gap is found, not the number after
        // the highest one owned.
        f.prefs->SetInt(pref_keys::WithNumber(pref_keys::UnlockSkinBodyPrefix, 1), 1);
        f.prefs->SetInt(pref_keys::WithNumber(pref_keys::UnlockSkinBodyPrefix, 3), 1);
        f.Start();
        f.Ui().OnShowPopupWin();
        auto* win = f.Find("PopupWin")->GetComponent<PopupWin>();
        EXPECT_EQ(win->OfferedSkin(), 2) << c.storedCount;
        EXPECT_EQ(f.Text("PopupWin/Card/Reward/Percent"), c.percent);
        // No frame has run yet, but opening the popup already moves the bar by its first 0.002.
        EXPECT_NEAR(FillOf(f, "PopupWin/Card/Reward/Fill"), c.from + 0.002f, 1e-4f);
        EXPECT_TRUE(f.Shown("PopupWin/Card/ClaimX3"));
        // The whole climb of 0.2 is 100 times that first 0.002, so 120 frames bring the bar to its
        // end with some to spare.
        f.Frames(120);
        EXPECT_NEAR(FillOf(f, "PopupWin/Card/Reward/Fill"), c.to, 1e-5f);
        EXPECT_EQ(win->IsSkinOffered(), c.offers);
        // A full bar starts the count again at 0, otherwise it grows by one. The default of -1
        // tells a missing entry from a stored 0.
        EXPECT_EQ(f.prefs->GetInt(pref_keys::WinCount, -1), c.offers ? 0 : c.storedCount + 1);
        // By now the plain claim has had time to appear. When a skin is offered, its button stands
        // in place of both gold buttons, including the triple one that was shown at first.
        f.RunUntil(f.rt->Time() + 3);
        EXPECT_EQ(f.Shown("PopupWin/Card/Claim"), !c.offers);
        EXPECT_EQ(f.Shown("PopupWin/Card/ClaimX3"), !c.offers);
        EXPECT_EQ(f.Shown("PopupWin/Card/Reward/ClaimSkin"), c.offers);
    }
}

TEST(WinPopup, AClaimedSkinIsOwnedNotWornAndPaysOnce) {
    UiFixture f;
    // With four wins stored, this one fills the bar, so a skin is on offer.
    f.prefs->SetInt(std::string(pref_keys::WinCount), 4);
    f.Start();
    f.Ui().OnShowPopupWin();
    // The bar must finish filling before the claim, because the offer comes with the full bar.
    f.Frames(120);
    auto* win = f.Find("PopupWin")->GetComponent<PopupWin>();
    const int skin = win->OfferedSkin();
    const int worn = GameData::instance->GetUseSkinBodyID();
    win->OnClaimSkinSuccess();
    win->OnClaimSkinSuccess();  // a second reward for the same video
    EXPECT_TRUE(GameData::instance->IsUnlockSkinBody(skin));
    // Owning the skin must leave the worn body as it was before the claim.
    EXPECT_EQ(GameData::instance->GetUseSkinBodyID(), worn);
    f.Frames(1);
    // Once the skin is claimed its button goes and the gold offer comes back, so the win can still
    // be paid out.
    EXPECT_TRUE(f.Shown("PopupWin/Card/ClaimX3"));
    EXPECT_FALSE(f.Shown("PopupWin/Card/Reward/ClaimSkin"));
}

TEST(WinPopup, AllBodiesOwnedShowsNoBarAndKeepsTheCount) {
    UiFixture f;
    f.prefs->SetInt(std::string(pref_keys::WinCount), 2);
    // Ids 1 to 13 are the whole body catalogue, which leaves nothing for the bar to work toward.
    for (int id = 1; id <= 13; ++id)
        f.prefs->SetInt(pref_keys::WithNumber(pref_keys::UnlockSkinBodyPrefix, id), 1);
    f.Start();
    f.Ui().OnShowPopupWin();
    f.Frames(120);
    EXPECT_FALSE(f.Shown("PopupWin/Card/Reward"));
    // The win is not counted: 2 stays 2 and does not become 3.
    EXPECT_EQ(f.prefs->GetInt(pref_keys::WinCount, -1), 2);
}

TEST(WinPopup, GoldIsPaidOnceHoweverTheClaimsArrive) {
    UiFixture f;
    f.Start();
    f.Ui().OnShowPopupWin();
    // Just past three seconds the plain claim button is up and can be tapped.
    f.RunUntil(f.rt->Time() + 3.1);
    const int before = GameData::instance->GetGold();
    auto* win = f.Find("PopupWin")->GetComponent<PopupWin>();
    EXPECT_TRUE(f.Tap("PopupWin/Card/Claim"));
    EXPECT_FALSE(f.Tap("PopupWin/Card/Claim")) << "the popup is gone";
    // These calls go round the buttons, so the popup itself has to remember that this win is paid.
    win->OnClaim();
    win->OnClaimX3Success();  // a video's reward arriving after the popup closed
    // One plain claim is 100; a triple claim let through afterwards would make it 400.
    EXPECT_EQ(GameData::instance->GetGold(), before + 100);
    EXPECT_EQ(f.clicks.touches, 1);
}

TEST(WinPopup, TripleGoldReplacesThePlainClaim) {
    UiFixture f;
    f.Start();
    f.Ui().OnShowPopupWin();
    const int before = GameData::instance->GetGold();
    auto* win = f.Find("PopupWin")->GetComponent<PopupWin>();
    // The triple claim comes first this time. The repeat and the plain claim after it must add
    // nothing, so the total is 300 and not 600 or 700.
    win->OnClaimX3Success();
    win->OnClaimX3Success();
    win->OnClaim();
    EXPECT_EQ(GameData::instance->GetGold(), before + 300);
}

TEST(Settings, SwitchesShowAndKeepTheirState) {
    UiFixture f;
    // The stored state is reversed from what one might expect: 1 is off and 0 is on. Music has no
    // entry here and reads as on.
    f.prefs->SetInt(std::string(pref_keys::SoundState), 1);  // off
    f.Start();
    f.Ui().OnShowPopupSetting();
    EXPECT_EQ(f.Text("PopupSetting/Card/Sound/Face/Text"), "SOUND OFF");
    EXPECT_EQ(f.Text("PopupSetting/Card/Music/Face/Text"), "MUSIC ON");
    EXPECT_TRUE(f.Tap("PopupSetting/Card/Sound"));
    EXPECT_EQ(f.Text("PopupSetting/Card/Sound/Face/Text"), "SOUND ON");
    EXPECT_EQ(f.prefs->GetInt(pref_keys::SoundState, -1), 0);
    EXPECT_TRUE(f.Tap("PopupSetting/Card/Music"));
    EXPECT_EQ(f.Text("PopupSetting/Card/Music/Face/Text"), "MUSIC OFF");
    EXPECT_EQ(f.prefs->GetInt(pref_keys::MusicState, -1), 1);
    // Switching the music off stops it once, and switching it on again resumes it.
    EXPECT_EQ(f.clicks.musicStops, 1);
    EXPECT_TRUE(f.Tap("PopupSetting/Card/Music"));
    EXPECT_EQ(f.clicks.musicResumes, 1);
    // One tap on the sound switch and two on the music switch; the close button is not tapped
    // until after this.
    EXPECT_EQ(f.clicks.touches, 3);
    EXPECT_TRUE(f.Tap("PopupSetting/Card/Close"));
    EXPECT_FALSE(f.Shown("PopupSetting"));
}

TEST(Rating, OnlyThePromptsOwnRateButtonEndsThePrompt) {
    {
        // The inner block ends this fixture before the next one is built, so GameData::instance is
        // asked with one of them alive at a time.
        UiFixture f;
        f.Start(10, true);
        ASSERT_TRUE(f.Shown("PopupRate"));
        const std::string store = "market://details?id=" + f.rt->PackageId();
        // Later records nothing; the settings' store button leaves the prompt eligible too.
        EXPECT_TRUE(f.Tap("PopupRate/Card/Close"));
        EXPECT_TRUE(f.Shown("PanelStart"));
        EXPECT_TRUE(f.Tap("PanelStart/Setting"));
        EXPECT_TRUE(f.Tap("PopupSetting/Card/Rate"));
        EXPECT_EQ(f.Events("open_url", {{"url", store}}).size(), 1u);
        EXPECT_FALSE(GameData::instance->IsRateGame());
    }
    // Level 15 is another multiple of five, where an unrated game gets the prompt again.
    UiFixture f;
    f.Start(15, true);
    ASSERT_TRUE(f.Shown("PopupRate"));
    EXPECT_TRUE(f.Tap("PopupRate/Card/Rate"));
    EXPECT_EQ(f.Events("open_url", {{"url", "market://details?id=" + f.rt->PackageId()}}).size(),
              1u);
    EXPECT_TRUE(GameData::instance->IsRateGame());
    EXPECT_FALSE(f.Shown("PopupRate"));
    EXPECT_TRUE(f.Shown("PanelStart"));
}

TEST(DebugPanel, OnlyAWholeLevelFromOneIsPlayed) {
    struct Case {
        const char* typed;
        int stored;
    };
    // The text must be a number as a whole: 7x is refused, not read as 7. Zero, negatives and a
    // value too big for a 32-bit int are refused too, and the level stays at 3.
    for (const Case& c : {Case{"12", 12}, Case{"abc", 3}, Case{"", 3}, Case{"0", 3}, Case{"-4", 3},
                          Case{"99999999999", 3}, Case{"7x", 3}}) {
        UiFixture f;
        f.Start(3);
        EXPECT_TRUE(f.Tap("PanelStart/DebugPanel/Show"));
        ASSERT_TRUE(f.Shown("PanelStart/DebugPanel/DebugForm"));
        // The text is put straight into the field, with no key events.
        f.Find("PanelStart/DebugPanel/DebugForm/Card/Input")->GetComponent<TextInput>()->text =
            c.typed;
        EXPECT_TRUE(f.Tap("PanelStart/DebugPanel/DebugForm/Card/Play"));
        EXPECT_EQ(GameData::instance->GetLevel(), c.stored) << c.typed;
        // Start used level 3, so another stored level means the entry was accepted. The scene then
        // reloads and the form is gone, while a refused entry leaves it open.
        const bool reloads = c.stored != 3;
        f.Frames(2);
        EXPECT_EQ(f.Shown("PanelStart/DebugPanel/DebugForm"), !reloads) << c.typed;
    }
}

}  // namespace
}  // namespace vorla::testing

namespace vorla::testing {
namespace {

TEST(Settings, TheControlsPageRebindsResetsAndSwitches) {
    UiFixture f;
    HostControls controls;
    f.Start();
    // The service is registered before the popup opens, so the controls page has bindings to show.
    f.rt->AddService<Controls>(&controls);
    f.Ui().OnShowPopupSetting();
    EXPECT_TRUE(f.Tap("PopupSetting/Card/Controls"));
    // The page takes the card's place inside the same popup.
    EXPECT_FALSE(f.Shown("PopupSetting/Card"));
    ASSERT_TRUE(f.Shown("PopupSetting/Controls"));
    const std::string up = "PopupSetting/Controls/Rows/Up/";
    EXPECT_EQ(f.Text(up + "Key0/Face/Text"), "W");
    EXPECT_EQ(f.Text(up + "Key1/Face/Text"), "UP ARROW");
    // A dash marks a slot with no binding.
    EXPECT_EQ(f.Text("PopupSetting/Controls/Rows/Escape/Key1/Face/Text"), "-");

    // The slot waits for its key, then shows it.
    EXPECT_TRUE(f.Tap(up + "Key0"));
    EXPECT_EQ(f.Text(up + "Key0/Face/Text"), "...");
    EXPECT_EQ(f.Text("PopupSetting/Controls/Title"), "PRESS A KEY (ESC CANCELS)");
    // The key goes straight to the controls without an input queue, and true means that the
    // waiting slot took it.
    EXPECT_TRUE(controls.TakeForRebind(InputEvent::ButtonOf(InputEvent::Device::Keyboard, "I", true)));
    // The binding changed behind the page's back, so a frame has to pass before the labels show
    // it.
    f.Frames(1);
    EXPECT_EQ(f.Text(up + "Key0/Face/Text"), "I");
    EXPECT_EQ(f.Text("PopupSetting/Controls/Title"), "CONTROLS");

    // The same rows now show the pad's bindings; the second Escape slot, a dash for the keyboard,
    // holds a button here.
    EXPECT_TRUE(f.Tap("PopupSetting/Controls/Gamepad"));
    EXPECT_EQ(f.Text(up + "Key0/Face/Text"), "D-PAD UP");
    EXPECT_EQ(f.Text("PopupSetting/Controls/Rows/Escape/Key1/Face/Text"), "BACK");

    EXPECT_EQ(f.Text("PopupSetting/Controls/Alerts/Face/Text"), "ALERTS ON");
    EXPECT_TRUE(f.Tap("PopupSetting/Controls/Alerts"));
    EXPECT_EQ(f.Text("PopupSetting/Controls/Alerts/Face/Text"), "ALERTS OFF");
    EXPECT_FALSE(controls.Alerts());
    EXPECT_TRUE(f.Tap("PopupSetting/Controls/Motion"));
    EXPECT_TRUE(controls.ReducedMotion());
    EXPECT_EQ(f.Text("PopupSetting/Controls/Motion/Face/Text"), "REDUCED MOTION ON");

    // Reset brings the keys back and leaves the switches as they are.
    EXPECT_TRUE(f.Tap("PopupSetting/Controls/Reset"));
    EXPECT_EQ(controls.Binding(InputEvent::Device::Keyboard, Action::Up, 0), "W");
    EXPECT_FALSE(controls.Alerts());

    // Back to the card; the popup opens on its card the next time too.
    EXPECT_TRUE(f.Tap("PopupSetting/Controls/Close"));
    EXPECT_TRUE(f.Shown("PopupSetting/Card"));
    EXPECT_FALSE(f.Shown("PopupSetting/Controls"));
    EXPECT_TRUE(f.Tap("PopupSetting/Card/Controls"));
    EXPECT_TRUE(f.Tap("PopupSetting/Controls/Close"));
    EXPECT_TRUE(f.Tap("PopupSetting/Card/Close"));
    f.Ui().OnShowPopupSetting();
    EXPECT_TRUE(f.Shown("PopupSetting/Card"));
    EXPECT_GE(f.clicks.touches, 8);
}

}  // namespace
}  // namespace vorla::testing
