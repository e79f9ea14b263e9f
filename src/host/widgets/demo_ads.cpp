#include "host/widgets/demo_ads.h"

#include <algorithm>
#include <cmath>

namespace vorla {

namespace {

Box Square(Vec2 min, float side) {
    return {min, {min.x + side, min.y + side}};
}

}  // namespace

DemoAds::DemoAds(const ReadyAdSettings& settings, std::function<double()> now)
    : settings_(settings), now_(std::move(now)) {}

void DemoAds::Load(AdKind kind, uint64_t ticket) {
    Outcomes().Post({kind, AdOutcome::Loaded, ticket}, settings_.loadSeconds);
}

void DemoAds::Show(AdKind kind, uint64_t ticket) {
    // The SDK shows one full-screen ad at a time; a second one asked for meanwhile fails to
    // display rather than hiding the first, which would then never be closed.
    if (Covering() || kind == AdKind::Banner) {
        Outcomes().Post({kind, AdOutcome::DisplayFailed, ticket, "Another ad is on screen"}, 0);
        return;
    }
    Outcomes().Post({kind, AdOutcome::Displayed, ticket}, 0);
    if (kind == AdKind::AppOpen) Outcomes().Post({kind, AdOutcome::Impression, ticket}, 0);
    if (kind == AdKind::Rewarded || kind == AdKind::AppOpen) {
        AdResult paid{kind, AdOutcome::RevenuePaid, ticket};
        paid.revenueMicros = settings_.revenueMicros;
        Outcomes().Post(paid, 0);
    }
    screen_.kind = kind == AdKind::Rewarded  ? Screen::Rewarded
                   : kind == AdKind::AppOpen ? Screen::AppOpen
                                             : Screen::Interstitial;
    screen_.ad = kind;
    screen_.ticket = ticket;
    screen_.shownAt = now_();
    keyFocus_ = false;
    // Shown from inside the game's own step: the app goes to the background at the start
    // of the next frame. An ad straight after another keeps it there.
    if (resumeIn_ > 0) {
        resumeIn_ = 0;
    } else {
        pauseNext_ = true;
    }
    // Presses on the banner or the game below end here; their releases are nobody's.
    for (Press& p : presses_)
        p.what = Press::What::Nothing;
}

void DemoAds::SetBannerVisible(bool visible) {
    if (banner_ == visible) return;
    banner_ = visible;
    if (onBanner) onBanner();
}

void DemoAds::Tick() {
    if (pauseNext_) {
        pauseNext_ = false;
        if (onCover) onCover(true);
    }
    if (resumeIn_ > 0 && --resumeIn_ == 0 && onCover) onCover(false);
    if (screen_.kind != Screen::Rewarded || Elapsed() < settings_.videoSeconds - 1e-9) return;
    const OnScreen done = screen_;
    Outcomes().Post({done.ad, AdOutcome::Rewarded, done.ticket}, 0);
    Close();
}

bool DemoAds::CloseAvailable() const {
    switch (screen_.kind) {
        case Screen::None:
            return false;
        case Screen::Interstitial:
            return Elapsed() >= settings_.closeAfterSeconds - 1e-9;
        case Screen::Rewarded:
        case Screen::AppOpen:
            return true;
    }
    return false;
}

void DemoAds::Close() {
    const OnScreen done = screen_;
    screen_ = {};
    keyFocus_ = false;
    for (Press& p : presses_)
        p.what = Press::What::Nothing;
    Outcomes().Post({done.ad, AdOutcome::Closed, done.ticket}, 0);
    // Back from the background only once the game has heard of the close, so that its
    // pacing clocks have moved before it decides about the return (as after a network's ad).
    if (pauseNext_) {
        pauseNext_ = false;  // closed before the pause began: there is nothing to come back from
    } else {
        resumeIn_ = 2;
    }
}

void DemoAds::Click() {
    const AdKind kind = Covering() ? screen_.ad : AdKind::Banner;
    Outcomes().Post({kind, AdOutcome::Clicked, Covering() ? screen_.ticket : 0}, 0);
}

float DemoAds::BannerHeightFor(Vec2 window) const {
    if (!banner_) return 0;
    return std::round(kBannerUnits * MakeCanvas(window).scale);
}

SafeInsets DemoAds::InsetsFor(Vec2 window) const {
    SafeInsets s;
    s.bottom = BannerHeightFor(window);
    return s;
}

DemoAdView DemoAds::Layout() const {
    DemoAdView v;
    const Canvas canvas = MakeCanvas(window_);
    const float u = canvas.scale;
    const float w = window_.x, h = window_.y;
    v.unit = u;
    v.seconds = static_cast<float>(now_());
    v.screenBox = {{0, 0}, window_};

    if (banner_) {
        v.banner = true;
        const float bh = BannerHeight();
        v.bannerBox = {{0, h - bh}, {w, h}};
        const float cw = std::min(w, 600 * u);
        v.bannerContent = {{(w - cw) / 2, h - bh}, {(w + cw) / 2, h}};
        const float right = v.bannerContent.max.x;
        const float bw = 140 * u, bb = 50 * u;
        const float cy = h - bh / 2;
        v.bannerPlay = {{right - 14 * u - bw, cy - bb / 2}, {right - 14 * u, cy + bb / 2}};
    }

    v.screen = screen_.kind;
    if (v.screen == Screen::None) {
        for (const Press& p : presses_) {
            if (p.what == Press::What::Banner && v.bannerBox.Contains(p.at)) v.playPressed = true;
        }
        return v;
    }
    if (canvas.landscape) {
        // Wide: the picture on the left, the words and the button on the right, the card
        // kept below the row of the timer and the close button.
        const float cw = std::min(800 * u, w - 80 * u), ch = std::min(380 * u, h - 150 * u);
        const Vec2 c{w / 2, h / 2 + 40 * u};
        v.card = {{c.x - cw / 2, c.y - ch / 2}, {c.x + cw / 2, c.y + ch / 2}};
        const float pw = std::min(300 * u, cw * 0.44f - 20 * u), ph = 90 * u;
        const float px = v.card.min.x + cw * 0.73f;
        v.play = {{px - pw / 2, v.card.max.y - 34 * u - ph}, {px + pw / 2, v.card.max.y - 34 * u}};
    } else {
        const float cw = std::min(480 * u, w - 48 * u), ch = std::min(700 * u, h - 170 * u);
        const Vec2 c{w / 2, h / 2 + 24 * u};
        v.card = {{c.x - cw / 2, c.y - ch / 2}, {c.x + cw / 2, c.y + ch / 2}};
        const float pw = std::min(320 * u, cw - 60 * u), ph = 96 * u;
        v.play = {{c.x - pw / 2, v.card.max.y - 34 * u - ph},
                  {c.x + pw / 2, v.card.max.y - 34 * u}};
    }
    const float side = 76 * u, margin = 20 * u;
    v.close = Square({w - margin - side, margin}, side);
    v.closeShown = CloseAvailable();
    const double elapsed = Elapsed();
    if (v.screen == Screen::Rewarded) {
        v.secondsLeft = static_cast<float>(std::max(0.0, settings_.videoSeconds - elapsed));
        v.progress =
            settings_.videoSeconds > 0
                ? static_cast<float>(std::clamp(elapsed / settings_.videoSeconds, 0.0, 1.0))
                : 1.0f;
    } else if (v.screen == Screen::Interstitial) {
        v.secondsLeft = static_cast<float>(std::max(0.0, settings_.closeAfterSeconds - elapsed));
        v.progress =
            settings_.closeAfterSeconds > 0
                ? static_cast<float>(std::clamp(elapsed / settings_.closeAfterSeconds, 0.0, 1.0))
                : 1.0f;
    }
    v.closeFocused = keyFocus_ && v.closeShown;
    for (const Press& p : presses_) {
        if (p.what == Press::What::Close && v.closeShown && v.close.Contains(p.at))
            v.closePressed = true;
        if (p.what == Press::What::Play && v.play.Contains(p.at)) v.playPressed = true;
    }
    return v;
}

DemoAds::Press::What DemoAds::HitAt(const DemoAdView& v, Vec2 at) const {
    if (v.screen != Screen::None) {
        if (v.closeShown && v.close.Contains(at)) return Press::What::Close;
        if (v.play.Contains(at) || v.card.Contains(at)) return Press::What::Play;
        return Press::What::Nothing;
    }
    if (v.banner && v.bannerBox.Contains(at)) return Press::What::Banner;
    return Press::What::Nothing;
}

DemoAds::Press* DemoAds::Find(int id) {
    for (Press& p : presses_) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

bool DemoAds::Capture(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    const Vec2 at{e.x, e.y};
    switch (e.kind) {
        case Kind::Pause:
        case Kind::Quit:
        case Kind::GamepadAdded:
        case Kind::GamepadRemoved:
            return false;
        case Kind::Stick:
        case Kind::Text:
        case Kind::Button:
        case Kind::Wheel:
            return Covering();
        case Kind::Resize:
            SetWindow(at);
            return false;
        case Kind::Key:
            if (!Covering()) return false;
            // Space and pad A press the one button there is, Escape and pad B go back; both
            // close the ad once it may be closed, and never let the key reach the game.
            keyFocus_ = true;
            if (CloseAvailable()) Close();
            return true;
        case Kind::Nav:
            if (!Covering()) return false;
            // The arrows find nothing else to walk to; Enter and pad A press the close button.
            keyFocus_ = true;
            if ((e.name == "Press" || e.name == "Back") && CloseAvailable()) Close();
            return true;
        case Kind::PointerDown: {
            const DemoAdView v = Layout();
            const Press::What what = HitAt(v, at);
            if (!Covering() && what == Press::What::Nothing) return false;
            keyFocus_ = false;
            Press* p = Find(e.id);
            if (p == nullptr) p = Find(-1);
            if (p != nullptr) *p = {e.id, what, at};
            return true;
        }
        case Kind::PointerMove:
            if (Press* p = Find(e.id)) {
                p->at = at;
                return true;
            }
            return Covering();
        case Kind::PointerUp: {
            Press* p = Find(e.id);
            if (p == nullptr) return false;
            const Press::What what = p->what;
            *p = {};
            if (what != Press::What::Nothing && HitAt(Layout(), at) == what) {
                if (what == Press::What::Close) {
                    Close();
                } else {
                    Click();
                }
            }
            return true;
        }
    }
    return false;
}

bool DemoAds::IsTarget(std::string_view target) {
    return target == "DemoAd.Close" || target == "DemoAd.Play";
}

bool DemoAds::Tap(std::string_view target) {
    if (target == "DemoAd.Close") {
        if (!CloseAvailable()) return false;
        Close();
        return true;
    }
    if (target == "DemoAd.Play") {
        if (!Covering() && !banner_) return false;
        Click();
        return true;
    }
    return false;
}

}  // namespace vorla
