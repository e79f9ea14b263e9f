#pragma once
// Drives the ad mediation SDK: the banner, interstitials between screens with a minimum
// spacing, and rewarded videos whose reward reaches the calling screen through its
// callback. Reloads each full-screen kind after it closes or fails, with an exponential
// back-off, reports every request and outcome to analytics and attribution, and decides on
// each return from the background whether an app-open ad may show.
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "core/ads.h"
#include "core/component.h"
#include "core/fields.h"

namespace vorla {

class AdsController : public Component {
public:
    static AdsController* instance;

    std::string SDK_Key;
    std::string AndroidBannerID;
    std::string AndroidInterID;
    std::string AndroidVideoID;
    // Seconds on the host's clock. The earliest time there is, so the first capped
    // interstitial and the first return from the background are never held back.
    double lastViewAdsTime = std::numeric_limits<double>::lowest();
    double lastViewInterTime = std::numeric_limits<double>::lowest();
    bool IsDebug = false;
    std::map<std::string, std::string> evenParams;
    std::function<void()> rewardCallback;
    std::function<void()> VideoCloseCallback;
    int retryAttempt = 0;
    int retryAttemptVideo = 0;

    static void Describe(Fields<AdsController>& f) { f.Add("IsDebug", &AdsController::IsDebug); }
    ~AdsController() override;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnAppPause(bool paused) override;

    void ShowInterstitial(bool IsCapAds);
    void ShowRewardedAd(std::function<void()> callback, std::function<void()> CloseCallback);
    void ShowBanner();
    void HideBanner();

    void InitializeBannerAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void LoadInterstitial();
    void LoadRewardedAd();

    void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdNotice& adInfo);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const AdNotice& errorInfo);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const AdNotice& adInfo);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId,
                                              const AdNotice& errorInfo);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const AdNotice& adInfo);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const AdNotice& adInfo);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdNotice& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const AdNotice& errorInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdNotice& adInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const AdNotice& errorInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdNotice& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const AdNotice& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const AdNotice& reward);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdNotice& adInfo);

private:
    void OnSdkInitialized();
    void SubscribeInterstitial();
    void SubscribeRewarded();
    void ListenForSdkInitialized();
    // Every return to the loading scene brings another controller. The newcomer carries on
    // from the published one, with its pacing clocks, retry counts, pending reloads, stored
    // callbacks and the SDK as it stands (initialised, banner made, ads loaded), and the
    // earlier one goes: nothing starts over and nothing piles up.
    void TakeOver(AdsController& earlier);
    // The earlier one stops hearing the SDK, reloading and acting on returns from the
    // background from that moment, before its object is gone at the frame's end.
    void Retire();
    bool retired_ = false;
    bool started_ = false;     // its first frame asked the SDK to initialise
    bool sdkReady_ = false;    // the SDK said it is initialised: banner, handlers, first loads
    double interRetryAt_ = 0;  // game time of the pending interstitial reload
    double videoRetryAt_ = 0;  // and of the rewarded one
    void Subscribe(AdEvent event,
                   void (AdsController::*handler)(const std::string&, const AdNotice&));
    void LogAnalytics(const std::string& eventName);
    void SendAttribution(const std::string& eventName);
    static double Now();
};

}  // namespace vorla
