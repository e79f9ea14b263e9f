#pragma once
// The ad mediation SDK and the app-open ad SDK, kept on this machine. What happens to each
// load and show is up to the provider chosen at start-up; this class keeps the SDK's side:
// readiness per unit, the subscriptions, and the queue of notifications, which it delivers
// on the game thread in the Input phase. Every call and every notification goes to the
// trace (`ad_request`, `ad_outcome`) by the kind of unit, never by its id.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/ads.h"
#include "core/ref.h"
#include "host/sdk/ad_provider.h"

namespace vorla {

class Runtime;

class LocalAds final : public AdMediation, public AppOpenAds, public AdOutcomes {
public:
    LocalAds(const AdSettings& settings, std::unique_ptr<AdProvider> provider, Runtime& engine);
    ~LocalAds() override;
    LocalAds(const LocalAds&) = delete;
    LocalAds& operator=(const LocalAds&) = delete;

    // Game thread, once a frame: delivers the notifications that are due.
    void Deliver();
    bool BannerVisible() const { return banner_visible_; }

    // AdMediation
    void OnSdkInitialized(const Component& owner, std::function<void()> handler) override;
    void Subscribe(const Component& owner, AdEvent event, AdHandler handler) override;
    void Unsubscribe(const Component& owner) override;
    void SetSdkKey(const std::string& key) override { sdk_key_ = key; }
    void SetUserId(const std::string& userId) override { user_id_ = userId; }
    void InitializeSdk() override;
    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override;

    // AppOpenAds
    void Initialize(const Component& owner, std::function<void()> onComplete) override;
    void Load(const Component& owner, const std::string& adUnitId, ScreenOrientation orientation,
              const AdRequest& request,
              std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)> done) override;

    // AdOutcomes
    void Post(AdResult result, double delay) override;

private:
    class LoadedAppOpenAd;
    using Life = std::shared_ptr<const Liveness>;
    struct Handler {
        Life owner;
        AdEvent event;
        AdHandler fn;
    };
    struct Callback {
        Life owner;
        std::function<void()> fn;
    };
    struct AppOpenLoad {
        Life owner;
        std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)> done;
    };
    enum class NoticeType { Result, SdkInitialized, AppOpenInitialized };
    struct Notice {
        double due = 0;
        uint64_t order = 0;
        uint64_t pass = 0;
        NoticeType type = NoticeType::Result;
        AdResult result;
        std::string unitId;
        // The unit is the one the settings give the result's kind, and `unitId` is left
        // empty: a provider's outcome then queues without copying the id.
        bool settingsUnit = false;
    };
    const std::string& UnitOf(const Notice& n) const {
        return n.settingsUnit ? UnitIdOf(n.result.kind) : n.unitId;
    }

    const std::string& UnitIdOf(AdKind kind) const;
    void Enqueue(NoticeType type, AdResult result, double delay, std::string unitId);
    void Request(const char* action, std::optional<AdKind> kind);
    void Load(AdKind kind, const std::string& adUnitId, const std::string& expected,
              uint64_t ticket);
    void Show(AdKind kind, const std::string& adUnitId, const std::string& expected, bool& ready);
    void Dispatch(const Notice& notice);
    void DispatchMediation(AdEvent event, const Notice& notice);
    void DispatchAppOpen(const Notice& notice);
    void ShowAppOpen(LoadedAppOpenAd& ad);

    AdSettings settings_;
    std::unique_ptr<AdProvider> provider_;
    Runtime& engine_;
    // Ads handed to the game check this before calling back in, in case they outlive us.
    std::shared_ptr<int> token_ = std::make_shared<int>(0);

    std::string sdk_key_;
    std::string user_id_;
    bool banner_visible_ = false;
    bool interstitial_ready_ = false;
    bool rewarded_ready_ = false;

    // Shared, so that taking the list before a dispatch copies no handler.
    std::vector<std::shared_ptr<const Handler>> handlers_;
    std::vector<std::shared_ptr<const Handler>> dispatching_;
    std::vector<Callback> on_initialized_;
    std::vector<Callback> on_app_open_initialized_;
    std::map<uint64_t, AppOpenLoad> app_open_loads_;
    std::map<uint64_t, std::weak_ptr<LoadedAppOpenAd>> app_open_ads_;
    std::vector<Notice> queue_;
    std::vector<Notice> due_;
    uint64_t next_order_ = 0;
    uint64_t next_ticket_ = 1;
    uint64_t pass_ = 0;
};

}  // namespace vorla
