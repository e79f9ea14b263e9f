// The demo ads of --ads ready over the real screens and the real ad controller: what the
// player does to them reaches the game as a network's notices would.
#include <gtest/gtest.h>

#include "core/widget_image.h"
#include "host/input/input_queue.h"
#include "host/widgets/demo_ads.h"
#include "services/ads_controller.h"
#include "ui/popup_lose.h"
#include "ui/ui_fixture.h"

namespace vorla::testing {
namespace {

struct DemoAdsFixture : UiFixture {
    DemoAds* demo = nullptr;
    DemoAdsFixture() {
        options.ads = AdProviderChoice::Ready;
        options.readyProvider = [this](const ReadyAdSettings& s) {
            auto ads = std::make_unique<DemoAds>(s, [this] { return rt->HostTime(); });
            ads->onCover = [this](bool paused) { rt->NotifyAppPause(paused); };
            rt->holdGame = [raw = ads.get()] { return raw->HoldsGame(); };
            demo = ads.get();
            return std::unique_ptr<AdProvider>(std::move(ads));
        };
    }
    // The services settled behind the loading screen, so every kind of ad has loaded.
    void Begin() {
        Start();
        ASSERT_NE(demo, nullptr);
        ASSERT_NE(AdsController::instance, nullptr);
        // As the program wires them: the screens keep clear of the banner.
        widgets->SetSafeArea([this](Vec2 window) { return demo->InsetsFor(window); });
        demo->onBanner = [this] { widgets->SafeAreaChanged(); };
    }
    // The window's new size, as the devices tell it.
    void Resize(Vec2 window) {
        InputEvent e;
        e.kind = InputEvent::Kind::Resize;
        e.x = window.x;
        e.y = window.y;
        EXPECT_FALSE(demo->Capture(e));
        widgets->Take(e);
    }
    size_t Outcomes(const char* event, const char* unit) {
        return Events("ad_outcome", {{"event", event}, {"unit", unit}}).size();
    }
    // A finger's press and release at a point of the window, as the devices send them.
    bool Click(Vec2 at) {
        InputEvent e;
        e.kind = InputEvent::Kind::PointerDown;
        e.id = 3;
        e.x = at.x;
        e.y = at.y;
        const bool down = demo->Capture(e);
        e.kind = InputEvent::Kind::PointerUp;
        return demo->Capture(e) && down;
    }
    bool Press(Key key) {
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.key = key;
        return demo->Capture(e);
    }
    // A key or pad button by name, as the window sends it, through the input queue and the
    // default bindings.
    void PressByName(InputEvent::Device device, const char* code) {
        InputQueue queue{input};
        queue.capture = [this](const InputEvent& e) { return demo->Capture(e); };
        queue.Push(InputEvent::ButtonOf(device, code, true));
        queue.Push(InputEvent::ButtonOf(device, code, false));
        queue.Apply();
    }
};

TEST(DemoAds, AVideoWatchedToTheEndGrantsOnceAndOneClosedEarlyGrantsNothing) {
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "closed early" : "watched");
        DemoAdsFixture f;
        f.Begin();
        int rewards = 0;
        int closes = 0;
        AdsController::instance->ShowRewardedAd([&] { ++rewards; }, [&] { ++closes; });
        const double shown = f.rt->HostTime();
        f.Frames(1);
        EXPECT_TRUE(f.demo->Covering());
        if (early) {
            f.RunUntil(shown + 2);
            EXPECT_TRUE(f.Click(f.demo->Layout().close.Center()));
            EXPECT_FALSE(f.demo->Covering());
        }
        f.RunUntil(shown + 4.9);
        EXPECT_EQ(rewards, 0);
        EXPECT_EQ(closes, early ? 1 : 0);
        f.RunUntil(shown + 5.05);
        EXPECT_EQ(rewards, early ? 0 : 1);
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(f.demo->Covering());

        // Nothing is left to close, and nothing more is paid.
        EXPECT_FALSE(f.demo->Tap("DemoAd.Close"));
        EXPECT_FALSE(f.Click(f.demo->Layout().close.Center()));
        f.RunUntil(shown + 8);
        EXPECT_EQ(rewards, early ? 0 : 1);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(f.Outcomes("reward", "rewarded"), early ? 0u : 1u);
        EXPECT_EQ(f.Outcomes("hidden", "rewarded"), 1u);
        // The controller reloads after the close, as after any network's video.
        EXPECT_EQ(f.Outcomes("loaded", "rewarded"), 2u);
        // The app was in the background while the video played, and came back only after
        // the close had reached the controller, whose pacing clock kept an app-open ad away.
        auto pauses = f.Events("app_pause");
        ASSERT_EQ(pauses.size(), 2u);
        EXPECT_EQ(pauses[0]["paused"], true);
        EXPECT_EQ(pauses[1]["paused"], false);
        auto hidden = f.Events("ad_outcome", {{"event", "hidden"}, {"unit", "rewarded"}});
        EXPECT_GT(pauses[1]["frame"].get<int64_t>(), hidden[0]["frame"].get<int64_t>());
        EXPECT_TRUE(f.Events("ad_request", {{"action", "show"}, {"unit", "appopen"}}).empty());
    }
}

TEST(DemoAds, TheInterstitialCanBeClosedOnlyFromThreeSecondsOnByEveryMeans) {
    struct Way {
        const char* what;
        std::function<bool(DemoAdsFixture&)> close;
    };
    const Way ways[] = {
        {"script tap", [](DemoAdsFixture& f) { return f.demo->Tap("DemoAd.Close"); }},
        {"click", [](DemoAdsFixture& f) { return f.Click(f.demo->Layout().close.Center()); }},
        {"Escape or pad B", [](DemoAdsFixture& f) { return f.Press(Key::Escape); }},
        {"Space or pad A", [](DemoAdsFixture& f) { return f.Press(Key::Space); }},
        {"the Escape key",
         [](DemoAdsFixture& f) {
             f.PressByName(InputEvent::Device::Keyboard, "Escape");
             return true;
         }},
        {"the Space key",
         [](DemoAdsFixture& f) {
             f.PressByName(InputEvent::Device::Keyboard, "Space");
             return true;
         }},
        {"pad A",
         [](DemoAdsFixture& f) {
             f.PressByName(InputEvent::Device::Gamepad, "a");
             return true;
         }},
        {"pad B",
         [](DemoAdsFixture& f) {
             f.PressByName(InputEvent::Device::Gamepad, "b");
             return true;
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        DemoAdsFixture f;
        f.Begin();
        AdsController::instance->ShowInterstitial(false);
        const double shown = f.rt->HostTime();
        f.RunUntil(shown + 2.9);
        EXPECT_FALSE(f.demo->Layout().closeShown);
        way.close(f);
        f.Frames(1);
        EXPECT_TRUE(f.demo->Covering());
        EXPECT_EQ(f.Outcomes("hidden", "interstitial"), 0u);

        f.RunUntil(shown + 3.0);
        EXPECT_TRUE(f.demo->Layout().closeShown);
        way.close(f);
        EXPECT_FALSE(f.demo->Covering());
        f.Frames(1);
        EXPECT_EQ(f.Outcomes("hidden", "interstitial"), 1u);
        EXPECT_EQ(AdsController::instance->lastViewInterTime, f.clock.NowSeconds())
            << "the pacing clock moved when the player closed it";
        EXPECT_FALSE(f.demo->Tap("DemoAd.Close"));
        f.Frames(1);
        EXPECT_EQ(f.Outcomes("hidden", "interstitial"), 1u);
    }
}

// While an ad covers the screen the game below hears nothing but the app's own lifecycle;
// a finger that was already down is let go of.
TEST(DemoAds, ACoveringAdKeepsTheInputFromTheGame) {
    DemoAdsFixture f;
    f.Begin();
    InputEvent down;
    down.kind = InputEvent::Kind::PointerDown;
    down.id = 1;
    down.x = 270;
    down.y = 400;
    EXPECT_FALSE(f.demo->Capture(down)) << "no ad up: the screens get the finger";
    AdsController::instance->ShowInterstitial(false);
    f.Frames(1);
    ASSERT_TRUE(f.demo->Covering());

    InputEvent e = down;
    e.kind = InputEvent::Kind::PointerUp;
    EXPECT_FALSE(f.demo->Capture(e)) << "the release of a press that began before";
    down.id = 2;
    EXPECT_TRUE(f.demo->Capture(down));
    e.kind = InputEvent::Kind::Text;
    EXPECT_TRUE(f.demo->Capture(e));
    e.kind = InputEvent::Kind::Pause;
    EXPECT_FALSE(f.demo->Capture(e));
    e.kind = InputEvent::Kind::Quit;
    EXPECT_FALSE(f.demo->Capture(e));
    // A tap on the ad itself is a click on it, which closes nothing.
    EXPECT_TRUE(f.Click(f.demo->Layout().play.Center()));
    f.Frames(1);
    EXPECT_TRUE(f.demo->Covering());
    EXPECT_EQ(f.Outcomes("clicked", "interstitial"), 1u);

    // A video asked for meanwhile fails to display instead of hiding the ad that is up.
    int rewards = 0;
    AdsController::instance->ShowRewardedAd([&] { ++rewards; }, {});
    f.RunUntil(f.rt->HostTime() + 6);
    EXPECT_EQ(f.Outcomes("display_failed", "rewarded"), 1u);
    EXPECT_EQ(f.demo->Layout().screen, DemoAdView::Screen::Interstitial);
    EXPECT_EQ(rewards, 0);
}

// A player who taps the revive and watches the video comes back to the popup as they left
// it: under the video the game waits, so the ring does not run on behind it. With four
// seconds left a five-second video still revives; one closed early leaves the ring where
// it stood, and it runs on once the app is back.
TEST(DemoAds, TheReviveRingWaitsUnderTheVideo) {
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "closed early" : "watched");
        DemoAdsFixture f;
        f.Begin();
        f.Ui().OnShowPopupLose(true);
        f.RunUntil(f.rt->HostTime() + 2);
        auto* popup = f.Find("PopupLose")->GetComponent<PopupLose>();
        Image* ring = f.Find("PopupLose/Card/Revive/Ring")->GetComponent<Image>();
        ASSERT_TRUE(f.Tap("PopupLose/Card/Revive"));
        ASSERT_TRUE(f.demo->Covering());
        const float left = popup->RemainingTime();
        const float fill = ring->fillAmount;
        const double gameTime = f.rt->Time();
        EXPECT_NEAR(left, 4.0f, 0.02f);
        const double shown = f.rt->HostTime();
        if (early) {
            f.RunUntil(shown + 3);
            ASSERT_TRUE(f.demo->Tap("DemoAd.Close"));
        } else {
            f.RunUntil(shown + 5.05);
        }
        EXPECT_FALSE(f.demo->Covering());
        EXPECT_EQ(popup->RemainingTime(), left);
        EXPECT_EQ(ring->fillAmount, fill);
        EXPECT_LT(f.rt->Time() - gameTime, 0.05) << "game time stood still under the video";
        EXPECT_EQ(f.Shown("PopupLose"), early) << "a watched video revives";
        f.RunUntil(f.rt->HostTime() + 1);
        if (early) {
            EXPECT_NEAR(popup->RemainingTime(), left - 1, 0.05f) << "the ring runs on";
            EXPECT_TRUE(f.Shown("PopupLose/Card/Revive"));
        }
        EXPECT_GT(f.rt->Time(), gameTime);
    }
}

// The banner's strip is the screens' to keep clear of: laid out with its insets, nothing of
// the HUD or the joystick reaches into it, in either window shape.
TEST(DemoAds, TheBannerKeepsTheHudsBottomClear) {
    DemoAdsFixture f;
    f.Begin();
    ASSERT_TRUE(f.demo->BannerShown());
    f.Find("PanelInGame")->SetActive(true);
    f.Find("Joystick")->SetActive(true);
    for (const Vec2 window : {Vec2{540, 960}, Vec2{960, 540}, Vec2{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        f.Resize(window);
        const float strip = f.demo->BannerHeight();
        ASSERT_GT(strip, 40 * MakeCanvas(window).scale);
        const Box banner = f.demo->Layout().bannerBox;
        EXPECT_FLOAT_EQ(banner.min.y, window.y - strip);
        const WidgetTree& tree = f.widgets->Layer().Refresh();
        int drawn = 0;
        for (const WidgetNode& n : tree.Nodes()) {
            if (!n.Visible()) continue;
            ++drawn;
            EXPECT_LE(n.bounds.max.y, banner.min.y + 0.5f) << n.object->name;
        }
        EXPECT_GT(drawn, 10);
        ScreenBox joystick;
        ASSERT_TRUE(f.widgets->Layer().BoxOf(*f.Find("Joystick"), joystick));
        EXPECT_LE(joystick.max.y, banner.min.y);
        // A tap on the strip is the banner's, not the game's.
        InputEvent tap;
        tap.kind = InputEvent::Kind::PointerDown;
        tap.id = 4;
        tap.x = window.x / 2;
        tap.y = window.y - strip / 2;
        EXPECT_TRUE(f.demo->Capture(tap));
        tap.kind = InputEvent::Kind::PointerUp;
        EXPECT_TRUE(f.demo->Capture(tap));
    }
    // Without the banner the screens have the whole window again.
    AdsController::instance->HideBanner();
    EXPECT_FALSE(f.demo->BannerShown());
    EXPECT_FLOAT_EQ(f.widgets->Layer().Refresh().GetCanvas().size.y, 2340.0f / 2);
}

}  // namespace
}  // namespace vorla::testing
