#pragma once
// The ad services as the game sees them: the mediation SDK (banner, interstitials and
// rewarded videos), the app-open ad SDK, and the ad settings. Every notification and
// completion arrives on the game thread, at the start of a frame, so handlers may schedule
// timers and touch components freely.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vorla {

class Component;

// The keys and unit ids the ad services issued to us. They come from a content file and are
// never written to a log or the trace.
struct AdSettings {
    std::string sdkKey;              // 86 characters
    std::string bannerUnitId;        // 16 hexadecimal digits
    std::string interstitialUnitId;  // 16 hexadecimal digits
    std::string rewardedUnitId;      // 16 hexadecimal digits
    std::string appOpenUnitId;       // 38 characters
};

struct AdInfo {
    std::string networkName;
    double revenue = 0;
};
struct AdError {
    int code = 0;
    std::string message;
};
struct AdReward {
    std::string label;
    int amount = 0;
};
// What a mediation notification carries: the ad's information, plus the error of the
// failure events and the reward of the reward event.
struct AdNotice {
    AdInfo info;
    AdError error;
    AdReward reward;
};

enum class AdEvent {
    InterstitialLoaded,
    InterstitialLoadFailed,
    InterstitialDisplayed,
    InterstitialClicked,
    InterstitialHidden,
    InterstitialDisplayFailed,
    RewardedLoaded,
    RewardedLoadFailed,
    RewardedDisplayed,
    RewardedClicked,
    RewardedRevenuePaid,
    RewardedHidden,
    RewardedDisplayFailed,
    RewardedReceivedReward,
};

enum class BannerPosition { TopCenter, BottomCenter };

using AdHandler = std::function<void(const std::string& adUnitId, const AdNotice& notice)>;

// Handlers belong to an owner component and are dropped once it is destroyed, so a
// notification never reaches a component that is gone.
class AdMediation {
public:
    virtual ~AdMediation() = default;

    virtual void OnSdkInitialized(const Component& owner, std::function<void()> handler) = 0;
    virtual void Subscribe(const Component& owner, AdEvent event, AdHandler handler) = 0;
    // Drops every handler of `owner`.
    virtual void Unsubscribe(const Component& owner) = 0;

    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void InitializeSdk() = 0;

    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
};

enum class ScreenOrientation { Portrait, Landscape };
// The default request: no keywords, no targeting.
struct AdRequest {};
// A paid event's value, in millionths of the currency unit.
struct AdValue {
    std::string currencyCode;
    int64_t value = 0;
};
enum class AppOpenEvent { Dismissed, FailedToPresent, Presented, ImpressionRecorded, Paid };
struct AppOpenNotice {
    AdError error;  // FailedToPresent
    AdValue value;  // Paid
};

// One loaded app-open ad. It can be shown once.
class AppOpenAd {
public:
    virtual ~AppOpenAd() = default;
    virtual void Subscribe(const Component& owner, AppOpenEvent event,
                           std::function<void(const AppOpenNotice&)> handler) = 0;
    virtual void Show() = 0;
};

class AppOpenAds {
public:
    virtual ~AppOpenAds() = default;
    virtual void Initialize(const Component& owner, std::function<void()> onComplete) = 0;
    // `done` receives the ad, or null and the load error.
    virtual void Load(
        const Component& owner, const std::string& adUnitId, ScreenOrientation orientation,
        const AdRequest& request,
        std::function<void(std::shared_ptr<AppOpenAd> ad, const AdError* error)> done) = 0;
};

}  // namespace vorla
