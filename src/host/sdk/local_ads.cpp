/*
 * Turns ad calls into provider requests and provider outcomes into callbacks, with a queue between
 * them so that callbacks run from Deliver, not inside the call that caused them. A load or show
 * reaches the provider or, for a wrong unit or an ad that is not ready, queues its own failure.
 * The provider answers through Post, and Dispatch later routes the outcome: interstitial and
 * rewarded ones to subscribers by event, app-open ones by ticket. Callbacks belong to an owner and
 * are skipped once it is not alive.
 */
#include "host/sdk/local_ads.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/component.h"
#include "core/engine.h"
#include "core/trace.h"
#include "host/scene/runtime.h"

namespace vorla {

namespace {

const char* OutcomeName(AdOutcome outcome) {
    switch (outcome) {
        case AdOutcome::Loaded:
            return "loaded";
        case AdOutcome::LoadFailed:
            return "load_failed";
        case AdOutcome::Displayed:
            return "displayed";
        case AdOutcome::DisplayFailed:
            return "display_failed";
        case AdOutcome::Clicked:
            return "clicked";
        case AdOutcome::Rewarded:
            return "reward";
        case AdOutcome::RevenuePaid:
            return "revenue_paid";
        case AdOutcome::Impression:
            return "impression";
        case AdOutcome::Closed:
            return "hidden";
    }
    return "";
}

// nullopt means that mediation has no event for the pair, and Dispatch then tells no subscriber.
// An interstitial RevenuePaid, for example, can appear in the trace but stops there, while a
// rewarded one becomes RewardedRevenuePaid.
std::optional<AdEvent> MediationEvent(AdKind kind, AdOutcome outcome) {
    if (kind == AdKind::Interstitial) {
        switch (outcome) {
            case AdOutcome::Loaded:
                return AdEvent::InterstitialLoaded;
            case AdOutcome::LoadFailed:
                return AdEvent::InterstitialLoadFailed;
            case AdOutcome::Displayed:
                return AdEvent::InterstitialDisplayed;
            case AdOutcome::DisplayFailed:
                return AdEvent::InterstitialDisplayFailed;
            case AdOutcome::Clicked:
                return AdEvent::InterstitialClicked;
            case AdOutcome::Closed:
                return AdEvent::InterstitialHidden;
            default:
                return std::nullopt;
        }
    }
    if (kind == AdKind::Rewarded) {
        switch (outcome) {
            case AdOutcome::Loaded:
                return AdEvent::RewardedLoaded;
            case AdOutcome::LoadFailed:
                return AdEvent::RewardedLoadFailed;
            case AdOutcome::Displayed:
                return AdEvent::RewardedDisplayed;
            case AdOutcome::DisplayFailed:
                return AdEvent::RewardedDisplayFailed;
            case AdOutcome::Clicked:
                return AdEvent::RewardedClicked;
            case AdOutcome::RevenuePaid:
                return AdEvent::RewardedRevenuePaid;
            case AdOutcome::Closed:
                return AdEvent::RewardedHidden;
            case AdOutcome::Rewarded:
                return AdEvent::RewardedReceivedReward;
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// The shared pointer keeps the Liveness record in memory even after its owner has gone, so the
// flag has to be read as well.
bool Alive(const std::shared_ptr<const Liveness>& life) {
    return life && life->alive;
}

}  // namespace

// The ad object that a successful app-open load hands to the game. It carries the ticket of its
// load, by which DispatchAppOpen finds it again, and it may outlive the LocalAds it calls.
class LocalAds::LoadedAppOpenAd final : public AppOpenAd {
public:
    LoadedAppOpenAd(LocalAds& ads, uint64_t loadTicket)
        : ticket(loadTicket), ads_(&ads), token_(ads.token_) {}

    void Subscribe(const Component& owner, AppOpenEvent event,
                   std::function<void(const AppOpenNotice&)> handler) override {
        handlers_.push_back({owner.Life(), event, std::move(handler)});
    }
    void Show() override {
        // Destroying LocalAds releases the token and leaves ads_ dangling, so this test has to
        // come before the pointer is used.
        if (token_.expired()) return;
        ads_->ShowAppOpen(*this);
    }
    void Fire(AppOpenEvent event, const AppOpenNotice& notice) {
        // Runs over a copy, since a handler may call Subscribe and so reallocate handlers_. Alive
        // is asked just before the call because an earlier handler may have ended the owner of a
        // later one.
        auto handlers = handlers_;
        for (const auto& h : handlers) {
            if (h.event == event && Alive(h.owner) && h.fn) h.fn(notice);
        }
    }

    const uint64_t ticket;
    bool shown = false;

private:
    struct Entry {
        Life owner;
        AppOpenEvent event;
        std::function<void(const AppOpenNotice&)> fn;
    };
    LocalAds* ads_;
    std::weak_ptr<int> token_;
    std::vector<Entry> handlers_;
};

LocalAds::LocalAds(const AdSettings& settings, std::unique_ptr<AdProvider> provider,
                   Runtime& engine)
    : settings_(settings), provider_(std::move(provider)), engine_(engine) {
    provider_->Bind(*this);
    queue_.reserve(8);
    due_.reserve(8);
}

LocalAds::~LocalAds() = default;

const std::string& LocalAds::UnitIdOf(AdKind kind) const {
    switch (kind) {
        case AdKind::Banner:
            return settings_.bannerUnitId;
        case AdKind::Interstitial:
            return settings_.interstitialUnitId;
        case AdKind::Rewarded:
            return settings_.rewardedUnitId;
        case AdKind::AppOpen:
            return settings_.appOpenUnitId;
    }
    return settings_.bannerUnitId;
}

void LocalAds::Request(const char* action, std::optional<AdKind> kind) {
    if (!engine_.GetTrace().Wants("ad_request")) return;
    TraceFields fields = {{"action", action}};
    if (kind) fields.Set("unit", AdKindName(*kind));
    engine_.GetTrace().Emit("ad_request", fields);
}

// Stamps the notice with its due time on the host clock and a rising order number that separates
// notices due at the same moment. Even with a delay of 0 it waits for Deliver.
void LocalAds::Enqueue(NoticeType type, AdResult result, double delay, std::string unitId) {
    Notice n;
    n.due = engine_.HostTime() + delay;
    n.order = next_order_++;
    n.pass = pass_;
    n.type = type;
    n.result = std::move(result);
    n.unitId = std::move(unitId);
    queue_.push_back(std::move(n));
}

void LocalAds::Post(AdResult result, double delay) {
    Enqueue(NoticeType::Result, std::move(result), delay, {});
    // Relies on Enqueue having just appended at the back. The flag makes UnitOf take the id from
    // the settings in place of the empty one passed above.
    queue_.back().settingsUnit = true;
}

void LocalAds::OnSdkInitialized(const Component& owner, std::function<void()> handler) {
    on_initialized_.push_back({owner.Life(), std::move(handler)});
}

void LocalAds::Subscribe(const Component& owner, AdEvent event, AdHandler handler) {
    handlers_.push_back(
        std::make_shared<const Handler>(Handler{owner.Life(), event, std::move(handler)}));
}

// Owners are matched by the address of their Liveness record, which the stored pointers keep from
// being reused. Callbacks given to the app-open Initialize and Load are not touched here.
void LocalAds::Unsubscribe(const Component& owner) {
    const Liveness* life = owner.Life().get();
    std::erase_if(handlers_, [&](const auto& h) { return h->owner.get() == life; });
    std::erase_if(on_initialized_, [&](const Callback& c) { return c.owner.get() == life; });
}

void LocalAds::InitializeSdk() {
    Request("initialize", std::nullopt);
    Enqueue(NoticeType::SdkInitialized, {}, 0, "");
}

void LocalAds::CreateBanner(const std::string& /*adUnitId*/, BannerPosition /*position*/) {
    Request("create_banner", AdKind::Banner);
}

// A request for another unit is traced but changes nothing, and no failure is queued. CreateBanner
// need not come first, as it keeps no state.
void LocalAds::ShowBanner(const std::string& adUnitId) {
    Request("show_banner", AdKind::Banner);
    if (adUnitId != settings_.bannerUnitId) return;
    banner_visible_ = true;
    provider_->SetBannerVisible(true);
}

void LocalAds::HideBanner(const std::string& adUnitId) {
    Request("hide_banner", AdKind::Banner);
    if (adUnitId != settings_.bannerUnitId) return;
    banner_visible_ = false;
    provider_->SetBannerVisible(false);
}

// A wrong id does not reach the provider: its LoadFailed is queued here, with the caller's own id
// so that subscribers see the unit that was asked for. The ticket comes back in the result, which
// is how an app-open load finds its callback.
void LocalAds::Load(AdKind kind, const std::string& adUnitId, const std::string& expected,
                    uint64_t ticket) {
    Request("load", kind);
    if (adUnitId != expected) {
        Enqueue(NoticeType::Result, {kind, AdOutcome::LoadFailed, ticket, "Unknown ad unit"}, 0,
                adUnitId);
        return;
    }
    provider_->Load(kind, ticket);
}

// The ready argument refers to the flag of this kind. It is cleared before the provider is called,
// so two shows in a row after one load give one provider request and one DisplayFailed.
void LocalAds::Show(AdKind kind, const std::string& adUnitId, const std::string& expected,
                    bool& ready) {
    Request("show", kind);
    uint64_t ticket = next_ticket_++;
    if (adUnitId != expected || !ready) {
        Enqueue(NoticeType::Result, {kind, AdOutcome::DisplayFailed, ticket, "The ad is not ready"},
                0, adUnitId);
        return;
    }
    ready = false;  // a loaded ad shows once
    provider_->Show(kind, ticket);
}

void LocalAds::LoadInterstitial(const std::string& adUnitId) {
    Load(AdKind::Interstitial, adUnitId, settings_.interstitialUnitId, next_ticket_++);
}

bool LocalAds::IsInterstitialReady(const std::string& adUnitId) const {
    return adUnitId == settings_.interstitialUnitId && interstitial_ready_;
}

void LocalAds::ShowInterstitial(const std::string& adUnitId) {
    Show(AdKind::Interstitial, adUnitId, settings_.interstitialUnitId, interstitial_ready_);
}

void LocalAds::LoadRewardedAd(const std::string& adUnitId) {
    Load(AdKind::Rewarded, adUnitId, settings_.rewardedUnitId, next_ticket_++);
}

bool LocalAds::IsRewardedAdReady(const std::string& adUnitId) const {
    return adUnitId == settings_.rewardedUnitId && rewarded_ready_;
}

void LocalAds::ShowRewardedAd(const std::string& adUnitId) {
    Show(AdKind::Rewarded, adUnitId, settings_.rewardedUnitId, rewarded_ready_);
}

// The callback serves one notice, because Dispatch empties the list when it runs it. After two
// calls before a delivery, the first notice runs both callbacks and the second finds none.
void LocalAds::Initialize(const Component& owner, std::function<void()> onComplete) {
    Request("initialize", AdKind::AppOpen);
    on_app_open_initialized_.push_back({owner.Life(), std::move(onComplete)});
    Enqueue(NoticeType::AppOpenInitialized, {}, 0, "");
}

void LocalAds::Load(const Component& owner, const std::string& adUnitId,
                    ScreenOrientation /*orientation*/, const AdRequest& /*request*/,
                    std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)> done) {
    uint64_t ticket = next_ticket_++;
    app_open_loads_[ticket] = {owner.Life(), std::move(done)};
    Load(AdKind::AppOpen, adUnitId, settings_.appOpenUnitId, ticket);
}

void LocalAds::ShowAppOpen(LoadedAppOpenAd& ad) {
    Request("show", AdKind::AppOpen);
    if (ad.shown) {
        Enqueue(NoticeType::Result,
                {AdKind::AppOpen, AdOutcome::DisplayFailed, ad.ticket, "The ad was already shown"},
                0, settings_.appOpenUnitId);
        return;
    }
    ad.shown = true;
    provider_->Show(AdKind::AppOpen, ad.ticket);
}

// Lets the provider post, takes the due notices out of the queue, dispatches them by time and then
// order, and prunes. The queue is read before the dispatch, so a notice queued by a handler waits
// for a later call even with a delay of 0.
void LocalAds::Deliver() {
    provider_->Tick();
    const double now = engine_.HostTime();
    // Taken after Tick, so that what the provider posts there has the number of this pass and can
    // go out now if it is due.
    const uint64_t pass = pass_++;
    // Kept between frames, so that delivering allocates nothing once it has its size.
    std::vector<Notice>& due = due_;
    due.clear();
    for (auto it = queue_.begin(); it != queue_.end();) {
        // The margin absorbs rounding in the sum of clock and delay: 0.1 + 0.2 is slightly more
        // than 0.3 in doubles, yet such a notice counts as due when the clock reads 0.3.
        if (it->pass <= pass && it->due <= now + 1e-9) {
            due.push_back(std::move(*it));
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    // Orders are unique, so a plain sort gives the one order there is, without a buffer.
    std::sort(due.begin(), due.end(), [](const Notice& a, const Notice& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (const Notice& n : due)
        Dispatch(n);
    due.clear();
    // Until here the Alive checks skip what belongs to dead owners. Once a load's entry is
    // dropped, its later result finds no ticket and is ignored; an expired ad is one the game has
    // let go.
    std::erase_if(handlers_, [](const auto& h) { return !Alive(h->owner); });
    std::erase_if(on_initialized_, [](const Callback& c) { return !Alive(c.owner); });
    std::erase_if(app_open_loads_, [](const auto& entry) { return !Alive(entry.second.owner); });
    std::erase_if(app_open_ads_, [](const auto& entry) { return entry.second.expired(); });
}

void LocalAds::Dispatch(const Notice& n) {
    Trace& trace = engine_.GetTrace();
    if (n.type != NoticeType::Result) {
        TraceFields fields = {{"event", "initialized"}};
        if (n.type == NoticeType::AppOpenInitialized)
            fields.Set("unit", AdKindName(AdKind::AppOpen));
        trace.Emit("ad_outcome", fields);
        auto& list =
            n.type == NoticeType::SdkInitialized ? on_initialized_ : on_app_open_initialized_;
        // Copied because a callback may register another one and change the list under the loop.
        // The app-open list is emptied first, so that an Initialize made from a callback is kept
        // for its own notice.
        auto callbacks = list;
        if (n.type == NoticeType::AppOpenInitialized) list.clear();
        for (const auto& c : callbacks) {
            if (Alive(c.owner) && c.fn) c.fn();
        }
        return;
    }
    const AdResult& r = n.result;
    if (trace.Wants("ad_outcome")) {
        TraceFields fields = {{"event", OutcomeName(r.outcome)}, {"unit", AdKindName(r.kind)}};
        if (!r.message.empty()) fields.Set("error", r.message);
        trace.Emit("ad_outcome", fields);
    }

    if (r.kind == AdKind::AppOpen) {
        DispatchAppOpen(n);
        return;
    }
    bool& ready = r.kind == AdKind::Interstitial ? interstitial_ready_ : rewarded_ready_;
    // Set before the subscribers are told, so a handler of InterstitialLoaded or RewardedLoaded
    // can show the ad at once.
    if (r.outcome == AdOutcome::Loaded && UnitOf(n) == UnitIdOf(r.kind)) ready = true;
    if (auto event = MediationEvent(r.kind, r.outcome)) DispatchMediation(*event, n);
}

void LocalAds::DispatchMediation(AdEvent event, const Notice& n) {
    AdNotice notice;
    notice.info.networkName = "local";
    // Micros are millionths: 12500 becomes 0.0125.
    notice.info.revenue = static_cast<double>(n.result.revenueMicros) / 1e6;
    if (!n.result.message.empty()) notice.error = {-1, n.result.message};
    if (event == AdEvent::RewardedReceivedReward) notice.reward = {"reward", 1};
    // Handlers may subscribe or unsubscribe others; run the ones there were. The list of
    // them is kept between notices so that a notice allocates nothing; a notice sent from
    // inside a handler gets its own.
    std::vector<std::shared_ptr<const Handler>> nested;
    // While a handler runs, the list being walked is not empty, which is why emptiness can serve
    // as the test for a nested dispatch.
    auto& handlers = dispatching_.empty() ? dispatching_ : nested;
    handlers.assign(handlers_.begin(), handlers_.end());
    for (const auto& h : handlers) {
        if (h->event == event && Alive(h->owner) && h->fn) h->fn(UnitOf(n), notice);
    }
    handlers.clear();
}

// Load results are matched with the pending load, the rest with the ad object made from it. Both
// lookups go by ticket, and a missing entry ends the notice quietly.
void LocalAds::DispatchAppOpen(const Notice& n) {
    const AdResult& r = n.result;
    if (r.outcome == AdOutcome::Loaded || r.outcome == AdOutcome::LoadFailed) {
        auto it = app_open_loads_.find(r.ticket);
        if (it == app_open_loads_.end()) return;
        // Moved out and erased before done is called, because done may start another load and so
        // change the map.
        AppOpenLoad load = std::move(it->second);
        app_open_loads_.erase(it);
        if (!Alive(load.owner) || !load.done) return;
        if (r.outcome == AdOutcome::Loaded) {
            auto ad = std::make_shared<LoadedAppOpenAd>(*this, r.ticket);
            // Stored weakly, so the game decides how long the ad lives. If done does not keep the
            // pointer, the ad ends with this block and Deliver removes the entry.
            app_open_ads_[r.ticket] = ad;
            load.done(ad, nullptr);
        } else {
            // The error lives in this block, so the pointer given to done is valid during the call
            // and no longer.
            AdError error{-1, r.message};
            load.done(nullptr, &error);
        }
        return;
    }
    auto it = app_open_ads_.find(r.ticket);
    if (it == app_open_ads_.end()) return;
    // The locked pointer keeps the ad alive through Fire, even if a handler drops the game's last
    // reference.
    std::shared_ptr<LoadedAppOpenAd> ad = it->second.lock();
    if (!ad) return;
    AppOpenNotice notice;
    switch (r.outcome) {
        case AdOutcome::Displayed:
            ad->Fire(AppOpenEvent::Presented, notice);
            break;
        case AdOutcome::DisplayFailed:
            notice.error = {-1, r.message};
            ad->Fire(AppOpenEvent::FailedToPresent, notice);
            break;
        case AdOutcome::Impression:
            ad->Fire(AppOpenEvent::ImpressionRecorded, notice);
            break;
        case AdOutcome::RevenuePaid:
            notice.value = {"USD", r.revenueMicros};
            ad->Fire(AppOpenEvent::Paid, notice);
            break;
        case AdOutcome::Closed:
            ad->Fire(AppOpenEvent::Dismissed, notice);
            break;
        default:
            break;
    }
}

}  // namespace vorla
