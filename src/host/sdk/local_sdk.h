#pragma once
// The local stand-ins for every outside service, wired into one runtime: ad mediation,
// app-open ads, attribution, analytics and remote configuration. It publishes them as the
// runtime's services and, in the Input phase of every frame, lets due worker completions
// finish and delivers due ad notifications, in that order.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host/sdk/deferred_work.h"
#include "host/sdk/event_log.h"
#include "host/sdk/local_ads.h"
#include "host/sdk/local_analytics.h"
#include "host/sdk/local_attribution.h"
#include "host/sdk/local_remote_config.h"
#include "host/sdk/script_ad_provider.h"
#include "host/sdk/sdk_settings.h"

namespace vorla {

class Runtime;

enum class AdProviderChoice { Ready, None, Script };
bool AdProviderFromName(std::string_view name, AdProviderChoice* out);

struct SdkOptions {
    AdProviderChoice ads = AdProviderChoice::None;
    // With `ready`, the provider to use instead of the one that answers on a timetable
    // (the demo ads a person sees and closes).
    std::function<std::unique_ptr<AdProvider>(const ReadyAdSettings&)> readyProvider;
    std::filesystem::path remoteConfigFile;  // empty: the settings' server file
    std::filesystem::path eventFile;         // empty: no event file
};

class LocalSdk {
public:
    // Publishes the services on `runtime`. Keep this object until the runtime runs no more
    // frames; the game's components do not use the services while they are torn down.
    LocalSdk(const SdkSettings& settings, const SdkOptions& options, Runtime& runtime);
    // Abandons unfinished worker jobs first, so no continuation runs into a torn-down game.
    ~LocalSdk();
    LocalSdk(const LocalSdk&) = delete;
    LocalSdk& operator=(const LocalSdk&) = delete;

    // The frame step the runtime runs in FramePhase::Input.
    void Deliver();

    enum class ScriptResult { Applied, NothingWaiting, NotScripted };
    // One script `ad` line (action, ok, unit or empty).
    ScriptResult ApplyScriptAd(std::string_view action, bool ok, std::string_view unit);

    LocalAds& Ads() { return *ads_; }
    LocalAnalytics& Analytics() { return *analytics_; }
    LocalRemoteConfig& RemoteConfig() { return *remote_config_; }

private:
    SdkSettings settings_;
    std::unique_ptr<DeferredWork> work_;
    std::unique_ptr<EventLog> events_;
    std::unique_ptr<LocalAnalytics> analytics_;
    std::unique_ptr<LocalAttribution> attribution_;
    std::unique_ptr<LocalRemoteConfig> remote_config_;
    std::unique_ptr<LocalAds> ads_;
    ScriptAdProvider* script_ = nullptr;  // owned by ads_ when --ads script
};

}  // namespace vorla
