#pragma once
// --ads ready as a person sees it: our own demo ads over the whole game. A banner strip along
// the bottom while the banner is up; an interstitial (or app-open ad) that covers the screen
// and offers its close button after a few seconds; a rewarded video that counts down and
// grants its reward when it ends, or closes early without it. Everything here is layout and
// taps in window pixels, so headless runs have the same ads and scripts can close them; the
// drawing is DemoAdPainter's.
//
// The answers go out through the provider's outcomes exactly as a real ad network's would:
// Displayed when it shows, Rewarded only at the end of a watched video, Closed when the
// player closes it. So pacing, reloads and rewards downstream see nothing different.
#include <array>
#include <functional>
#include <string_view>

#include "core/input.h"
#include "host/sdk/ad_provider.h"
#include "host/sdk/sdk_settings.h"
#include "host/widgets/layout.h"

namespace vorla {

// Where everything of the demo ads is this frame, in window pixels.
struct DemoAdView {
    enum class Screen { None, Interstitial, Rewarded, AppOpen };
    float unit = 1;  // pixels per reference unit of the full window

    bool banner = false;
    Box bannerBox;      // the whole strip, which takes the taps
    Box bannerContent;  // what is drawn on it, kept to a phone's width on a wide window
    Box bannerPlay;

    Screen screen = Screen::None;
    Box screenBox;
    Box card;
    Box play;
    Box close;
    bool closeShown = false;
    // Interstitials: seconds until the close button; videos: seconds until the reward.
    float secondsLeft = 0;
    // A video's share watched, or an interstitial's way to its close button, 0..1.
    float progress = 0;
    float seconds = 0;  // game time, for what bobs and turns
    bool closePressed = false;
    bool playPressed = false;
    bool closeFocused = false;  // reached by a key or pad
};

class DemoAds final : public AdProvider {
public:
    // Reference units of the banner strip; real banners are about 50 points on a phone, and
    // ours carries a button that must stay a comfortable size.
    static constexpr float kBannerUnits = 64;

    DemoAds(const ReadyAdSettings& settings, std::function<double()> now);

    void Load(AdKind kind, uint64_t ticket) override;
    void Show(AdKind kind, uint64_t ticket) override;
    void SetBannerVisible(bool visible) override;

    // The window the ads lay out in, in the pixels pointers arrive in. Until told otherwise,
    // the reference portrait window.
    void SetWindow(Vec2 pixels) { window_ = pixels; }
    Vec2 WindowSize() const { return window_; }

    // A video that has run its time grants its reward and closes.
    void Tick() override;

    // A full-screen ad sends the app to the background, as it does on a phone, and brings
    // it back after the close has been delivered; called from Tick.
    std::function<void(bool paused)> onCover;
    // The game under the ad waits from the moment the ad is shown until the app is back
    // (the frame after its close was delivered), as a phone app is paused under an ad's
    // own screen: a popup's ring, the match clock and the bots stand still meanwhile.
    bool HoldsGame() const { return Covering() || resumeIn_ > 0; }

    // A full-screen ad is up: nothing of the game below may be touched.
    bool Covering() const { return screen_.kind != Screen::None; }
    bool BannerShown() const { return banner_; }
    // The banner's strip in pixels (0 while it is hidden), and the same as the insets the
    // screens lay out in so that nothing of theirs sits under it.
    float BannerHeight() const { return BannerHeightFor(window_); }
    SafeInsets Insets() const { return InsetsFor(window_); }
    float BannerHeightFor(Vec2 window) const;
    SafeInsets InsetsFor(Vec2 window) const;
    // The banner came or went, so the screens' safe area changed.
    std::function<void()> onBanner;

    DemoAdView Layout() const;

    // Device input in window pixels. True when the ads took the event, so the game must not
    // see it. Lifecycle events, the window's new size and releases of presses the ads did not
    // start always pass.
    bool Capture(const InputEvent& event);

    // A script tap: "DemoAd.Close" or "DemoAd.Play". False when there is no such button on
    // screen to tap (no ad up, or a close button that has not appeared yet).
    static bool IsTarget(std::string_view target);
    bool Tap(std::string_view target);

private:
    using Screen = DemoAdView::Screen;
    struct OnScreen {
        Screen kind = Screen::None;
        AdKind ad = AdKind::Interstitial;
        uint64_t ticket = 0;
        double shownAt = 0;
    };
    struct Press {
        int id = -1;
        enum class What { Nothing, Close, Play, Banner } what = What::Nothing;
        Vec2 at;  // where the finger is now, for the pressed look
    };

    bool CloseAvailable() const;
    double Elapsed() const { return now_() - screen_.shownAt; }
    void Close();
    void Click();
    Press::What HitAt(const DemoAdView& view, Vec2 at) const;
    Press* Find(int id);

    ReadyAdSettings settings_;
    std::function<double()> now_;
    Vec2 window_ = kReferencePortrait;
    bool banner_ = false;
    OnScreen screen_;
    std::array<Press, 10> presses_{};
    bool keyFocus_ = false;
    bool pauseNext_ = false;
    int resumeIn_ = 0;  // ticks until the app comes back
};

}  // namespace vorla
