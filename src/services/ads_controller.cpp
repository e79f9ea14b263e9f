/*
 * Moves the banner, interstitials and rewarded videos through one cycle: load, show on request,
 * and load again once the ad closes or fails. The first frame asks the SDK to initialise; its
 * answer creates the banner, subscribes the handlers and starts the first loads. From then on SDK
 * events drive the controller, while screens call only the show and hide methods. A newer
 * controller takes this state over instead of repeating the start-up. The times at which ads
 * closed are shared state: they space capped interstitials and hold back app-open ads on a return
 * to the game.
 */
#include "services/ads_controller.h"

#include <algorithm>
#include <cmath>

#include "core/attribution.h"
#include "core/clock.h"
#include "core/engine.h"
#include "core/ref.h"
#include "core/scene_object.h"
#include "services/analytics_manager.h"
#include "services/app_open_ad_manager.h"

namespace vorla {

AdsController* AdsController::instance = nullptr;

namespace {
AdMediation& Sdk() {
    return Engine::Get().Service<AdMediation>();
}
}  // namespace

AdsController::~AdsController() {
    // After a takeover `instance` already names the newcomer, and the older controller's
    // destructor must not clear it.
    if (instance == this) instance = nullptr;
}

// Pacing between ads is measured on this clock, while pending reloads are timed on Engine::Time().
// Values from the two must not be mixed.
double AdsController::Now() {
    return Engine::Get().GetClock().NowSeconds();
}

void AdsController::OnCreate() {
    AdsController* earlier = instance != nullptr && instance != this ? instance : nullptr;
    instance = this;
    Engine::Get().KeepAcrossLoads(&Object());
    // The key and ids are content; the engine exists only from here on.
    const AdSettings& settings = Engine::Get().Service<AdSettings>();
    SDK_Key = settings.sdkKey;
    AndroidBannerID = settings.bannerUnitId;
    AndroidInterID = settings.interstitialUnitId;
    AndroidVideoID = settings.rewardedUnitId;
    if (earlier != nullptr) TakeOver(*earlier);
}

// The order matters here: pending reloads are read first, because Retire cancels them, and the new
// handlers are subscribed last, so that no SDK event is handled by both controllers.
void AdsController::TakeOver(AdsController& earlier) {
    lastViewAdsTime = earlier.lastViewAdsTime;
    lastViewInterTime = earlier.lastViewInterTime;
    retryAttempt = earlier.retryAttempt;
    retryAttemptVideo = earlier.retryAttemptVideo;
    evenParams = earlier.evenParams;
    rewardCallback = earlier.rewardCallback;
    VideoCloseCallback = earlier.VideoCloseCallback;
    started_ = earlier.started_;
    sdkReady_ = earlier.sdkReady_;
    const double now = Engine::Get().Time();
    if (earlier.IsInvoking("LoadInterstitial")) {
        interRetryAt_ = earlier.interRetryAt_;
        // The wait is worked out again from the stored due time, so a takeover doesn't restart it.
        // A reload due at game time 108 and taken over at 103 runs after 5 more seconds, not the
        // full 8.
        Invoke("LoadInterstitial", interRetryAt_ - now, [this] { LoadInterstitial(); });
    }
    if (earlier.IsInvoking("LoadRewardedAd")) {
        videoRetryAt_ = earlier.videoRetryAt_;
        Invoke("LoadRewardedAd", videoRetryAt_ - now, [this] { LoadRewardedAd(); });
    }
    earlier.Retire();
    // With the SDK ready only the handlers are attached; the Initialize methods would create the
    // banner and request the loads a second time. If initialisation was asked for but not
    // answered, the newcomer waits for the answer. If neither has happened, its own OnFirstFrame
    // does the start-up.
    if (sdkReady_) {
        SubscribeInterstitial();
        SubscribeRewarded();
    } else if (started_) {
        ListenForSdkInitialized();
    }
    // Its object goes with it, unless this one lives there too.
    if (&earlier.Object() != &Object()) Engine::Get().Destroy(&earlier.Object());
}

void AdsController::Retire() {
    retired_ = true;
    Sdk().Unsubscribe(*this);
    // These names must match the ones given to Invoke, or a retired controller would go on
    // reloading.
    CancelInvoke("LoadInterstitial");
    CancelInvoke("LoadRewardedAd");
}

void AdsController::OnFirstFrame() {
    // A controller that took over finds the start-up done. One that was taken over before its
    // first frame (several on one object) never starts: each would answer every failed load
    // with retries of its own.
    if (started_ || retired_) return;
    started_ = true;
    AppOpenAdManager::Instance()->LoadAd();
    AdMediation& sdk = Sdk();
    // Listening starts before InitializeSdk is called, so even an immediate answer is heard.
    ListenForSdkInitialized();
    sdk.SetSdkKey(SDK_Key);
    sdk.SetUserId("USER_ID");
    sdk.InitializeSdk();
}

void AdsController::ListenForSdkInitialized() {
    // The answer may come after this controller is gone; the Ref then tests false and nothing
    // runs.
    Ref<AdsController> self(this);
    Sdk().OnSdkInitialized(*this, [self] {
        if (self) self->OnSdkInitialized();
    });
}

void AdsController::OnSdkInitialized() {
    // Set first, as a controller taking over later reads it to choose between attaching handlers
    // and waiting for initialisation.
    sdkReady_ = true;
    InitializeBannerAds();
    InitializeInterstitialAds();
    InitializeRewardedAds();
    ShowBanner();
}

// Every ad handler is registered with this controller as owner, which is what lets Retire remove
// them all with a single Unsubscribe.
void AdsController::Subscribe(AdEvent event,
                              void (AdsController::*handler)(const std::string&, const AdNotice&)) {
    Ref<AdsController> self(this);
    Sdk().Subscribe(*this, event, [self, handler](const std::string& unit, const AdNotice& n) {
        if (AdsController* c = self.get()) (c->*handler)(unit, n);
    });
}

void AdsController::InitializeBannerAds() {
    Sdk().CreateBanner(AndroidBannerID, BannerPosition::BottomCenter);
}

void AdsController::InitializeInterstitialAds() {
    // Handlers go in before the first load, so its result can't arrive unheard. The rewarded kind
    // keeps the same order.
    SubscribeInterstitial();
    LoadInterstitial();
}

void AdsController::SubscribeInterstitial() {
    Subscribe(AdEvent::InterstitialLoaded, &AdsController::OnInterstitialLoadedEvent);
    Subscribe(AdEvent::InterstitialLoadFailed, &AdsController::OnInterstitialLoadFailedEvent);
    Subscribe(AdEvent::InterstitialDisplayed, &AdsController::OnInterstitialDisplayedEvent);
    Subscribe(AdEvent::InterstitialClicked, &AdsController::OnInterstitialClickedEvent);
    Subscribe(AdEvent::InterstitialHidden, &AdsController::OnInterstitialHiddenEvent);
    Subscribe(AdEvent::InterstitialDisplayFailed,
              &AdsController::OnInterstitialAdFailedToDisplayEvent);
}

void AdsController::InitializeRewardedAds() {
    SubscribeRewarded();
    LoadRewardedAd();
}

void AdsController::SubscribeRewarded() {
    Subscribe(AdEvent::RewardedLoaded, &AdsController::OnRewardedAdLoadedEvent);
    Subscribe(AdEvent::RewardedLoadFailed, &AdsController::OnRewardedAdLoadFailedEvent);
    Subscribe(AdEvent::RewardedDisplayed, &AdsController::OnRewardedAdDisplayedEvent);
    Subscribe(AdEvent::RewardedClicked, &AdsController::OnRewardedAdClickedEvent);
    Subscribe(AdEvent::RewardedRevenuePaid, &AdsController::OnRewardedAdRevenuePaidEvent);
    Subscribe(AdEvent::RewardedHidden, &AdsController::OnRewardedAdHiddenEvent);
    Subscribe(AdEvent::RewardedDisplayFailed, &AdsController::OnRewardedAdFailedToDisplayEvent);
    Subscribe(AdEvent::RewardedReceivedReward, &AdsController::OnRewardedAdReceivedRewardEvent);
}

void AdsController::LoadInterstitial() {
    Sdk().LoadInterstitial(AndroidInterID);
}

void AdsController::LoadRewardedAd() {
    Sdk().LoadRewardedAd(AndroidVideoID);
}

void AdsController::ShowBanner() {
    if (IsDebug) return;
    Sdk().ShowBanner(AndroidBannerID);
}

void AdsController::HideBanner() {
    Sdk().HideBanner(AndroidBannerID);
}

void AdsController::LogAnalytics(const std::string& eventName) {
    if (AnalyticsManager* analytics = AnalyticsManager::Instance()) {
        analytics->LogAnalyticsEvent(eventName);
    }
}

void AdsController::SendAttribution(const std::string& eventName) {
    Engine::Get().Service<AttributionService>().SendEvent(eventName, evenParams);
}

// Only capped calls respect the 15 second spacing, counted from the moment the last interstitial
// closed. If one closed at 100, a capped call at 114 returns without reporting anything, and one
// at 115 goes on. A rewarded video doesn't affect this spacing.
void AdsController::ShowInterstitial(bool IsCapAds) {
    if (IsDebug) return;
    if (IsCapAds && Now() - lastViewInterTime < 15.0) return;
    // Reported before readiness is known, so the request count includes attempts that end in
    // ad_inter_fail.
    LogAnalytics("ad_inter_request");
    SendAttribution("af_inters_ad_eligible");
    AdMediation& sdk = Sdk();
    if (sdk.IsInterstitialReady(AndroidInterID)) {
        sdk.ShowInterstitial(AndroidInterID);
        LogAnalytics("ad_inter_show");
    } else {
        LogAnalytics("ad_inter_fail");
    }
}

void AdsController::ShowRewardedAd(std::function<void()> callback,
                                   std::function<void()> CloseCallback) {
    // Debug mode grants the reward without a video, in the same call and before the close
    // callback.
    if (IsDebug) {
        if (callback) callback();
        if (CloseCallback) CloseCallback();
        return;
    }
    SendAttribution("af_rewarded_ad_eligible");
    LogAnalytics("ad_reward_request");
    AdMediation& sdk = Sdk();
    // With no video ready, neither callback is stored or called, and those of an earlier video
    // stay in place.
    if (sdk.IsRewardedAdReady(AndroidVideoID)) {
        // Stored before the show call, because the reward and close events find the callbacks only
        // through these fields.
        rewardCallback = std::move(callback);
        VideoCloseCallback = std::move(CloseCallback);
        sdk.ShowRewardedAd(AndroidVideoID);
        LogAnalytics("ad_reward_show");
    } else {
        LogAnalytics("ad_reward_fail");
    }
}

void AdsController::OnInterstitialLoadedEvent(const std::string&, const AdNotice&) {
    retryAttempt = 0;
    SendAttribution("af_inters_api_called");
}

void AdsController::OnInterstitialLoadFailedEvent(const std::string&, const AdNotice&) {
    ++retryAttempt;
    // The wait doubles with each failure in a row: 2, 4, 8, 16, 32, then 64 seconds from the sixth
    // on. A successful load sets the count back to 0, so the next failure waits 2 seconds again.
    const double delay = std::pow(2.0, std::min(6, retryAttempt));
    // Kept as an absolute time so that a takeover can work out how much of the wait is left.
    interRetryAt_ = Engine::Get().Time() + delay;
    Invoke("LoadInterstitial", delay, [this] { LoadInterstitial(); });
}

void AdsController::OnInterstitialDisplayedEvent(const std::string&, const AdNotice&) {
    SendAttribution("af_inters_displayed");
}

void AdsController::OnInterstitialAdFailedToDisplayEvent(const std::string&, const AdNotice&) {
    // A failed display reloads at once and leaves the retry count alone; the back-off applies to
    // failed loads only.
    LoadInterstitial();
}

void AdsController::OnInterstitialClickedEvent(const std::string&, const AdNotice&) {}

void AdsController::OnInterstitialHiddenEvent(const std::string&, const AdNotice&) {
    LoadInterstitial();
    lastViewAdsTime = Now();
    // Closing an interstitial moves both clocks; closing a rewarded video moves only
    // lastViewAdsTime.
    lastViewInterTime = lastViewAdsTime;
}

void AdsController::OnRewardedAdLoadedEvent(const std::string&, const AdNotice&) {
    retryAttemptVideo = 0;
    SendAttribution("af_rewarded_api_called");
}

void AdsController::OnRewardedAdLoadFailedEvent(const std::string&, const AdNotice&) {
    ++retryAttemptVideo;
    const double delay = std::pow(2.0, std::min(6, retryAttemptVideo));
    videoRetryAt_ = Engine::Get().Time() + delay;
    Invoke("LoadRewardedAd", delay, [this] { LoadRewardedAd(); });
}

void AdsController::OnRewardedAdDisplayedEvent(const std::string&, const AdNotice&) {
    SendAttribution("af_rewarded_ad_displayed");
}

void AdsController::OnRewardedAdFailedToDisplayEvent(const std::string&, const AdNotice&) {
    LoadRewardedAd();
}

void AdsController::OnRewardedAdClickedEvent(const std::string&, const AdNotice&) {}

void AdsController::OnRewardedAdHiddenEvent(const std::string&, const AdNotice&) {
    LoadRewardedAd();
    // Copies: a callback may ask for the next video, which replaces the stored ones.
    if (auto close = VideoCloseCallback) close();
    lastViewAdsTime = Now();
}

void AdsController::OnRewardedAdReceivedRewardEvent(const std::string&, const AdNotice&) {
    // Runs on the SDK's reward event, apart from closing, so a video closed without that event
    // calls only the close callback.
    if (auto reward = rewardCallback) reward();
}

void AdsController::OnRewardedAdRevenuePaidEvent(const std::string&, const AdNotice&) {}

// Called both on leaving and on returning; only the return, with `paused` false, can show an ad. A
// retired controller stays out, or one return would be acted on twice.
void AdsController::OnAppPause(bool paused) {
    if (IsDebug || retired_) return;
    AnalyticsManager* analytics = AnalyticsManager::Instance();
    if (analytics == nullptr || !analytics->GetConfigValue("EnableAppOpenAds").BooleanValue()) {
        return;
    }
    // Closing a full-screen ad can itself look like a return to the game, so 10 seconds must have
    // passed since the last one. After a close at 100, a return at 108 shows nothing and one at
    // 110 may.
    if (Now() - lastViewAdsTime >= 10.0 && !paused)
        AppOpenAdManager::Instance()->ShowAdIfAvailable();
}

}  // namespace vorla
