/*
 * Builds the local services in dependency order, registers them with one runtime and hooks their
 * delivery into its Input phase. The worker queue and the event log come first, because the
 * services built after them take references to them. A switch picks the ad provider, which is then
 * moved into the ads service; script lines still reach it through a raw pointer kept on the side.
 */
#include "host/sdk/local_sdk.h"

#include "host/scene/runtime.h"
#include "host/sdk/no_ad_provider.h"
#include "host/sdk/ready_ad_provider.h"

namespace vorla {

// An unknown name returns false and leaves `*out` as it was.
bool AdProviderFromName(std::string_view name, AdProviderChoice* out) {
    if (name == "ready") {
        *out = AdProviderChoice::Ready;
    } else if (name == "none") {
        *out = AdProviderChoice::None;
    } else if (name == "script") {
        *out = AdProviderChoice::Script;
    } else {
        return false;
    }
    return true;
}

LocalSdk::LocalSdk(const SdkSettings& settings, const SdkOptions& options, Runtime& runtime)
    : settings_(settings) {
    // The override goes into the member copy, and must do so before the remote config service
    // copies its settings below.
    if (!options.remoteConfigFile.empty()) settings_.remoteConfig.server = options.remoteConfigFile;
    Runtime* rt = &runtime;
    work_ = std::make_unique<DeferredWork>([rt] { return rt->HostTime(); });
    events_ = std::make_unique<EventLog>(options.eventFile, runtime);
    analytics_ = std::make_unique<LocalAnalytics>(settings_.analytics, *work_, *events_);
    attribution_ = std::make_unique<LocalAttribution>(*events_);
    remote_config_ = std::make_unique<LocalRemoteConfig>(settings_.remoteConfig, *work_,
                                                         runtime.GetClock(), runtime);
    std::unique_ptr<AdProvider> provider;
    switch (options.ads) {
        case AdProviderChoice::Ready:
            provider = options.readyProvider ? options.readyProvider(settings_.ready)
                                             : std::make_unique<ReadyAdProvider>(settings_.ready);
            break;
        case AdProviderChoice::None:
            provider = std::make_unique<NoAdProvider>(settings_.none);
            break;
        case AdProviderChoice::Script: {
            auto script = std::make_unique<ScriptAdProvider>();
            // Taken before the move, which leaves `script` null. With the other providers
            // `script_` stays null, which is how ApplyScriptAd knows to answer NotScripted.
            script_ = script.get();
            provider = std::move(script);
            break;
        }
    }
    ads_ = std::make_unique<LocalAds>(settings_.ads, std::move(provider), runtime);

    // The runtime gets plain pointers into this object, and one ads object serves two interfaces.
    runtime.AddService<AdSettings>(&settings_.ads);
    runtime.AddService<AdMediation>(ads_.get());
    runtime.AddService<AppOpenAds>(ads_.get());
    runtime.AddService<AttributionService>(attribution_.get());
    runtime.AddService<AnalyticsService>(analytics_.get());
    runtime.AddService<RemoteConfigService>(remote_config_.get());
    runtime.hooks.Add(FramePhase::Input, [this] { Deliver(); });
}

LocalSdk::~LocalSdk() {
    // Members die in reverse order of declaration, so without this the queue would outlive the
    // services its jobs use.
    work_.reset();
}

void LocalSdk::Deliver() {
    work_->Deliver();
    ads_->Deliver();
}

LocalSdk::ScriptResult LocalSdk::ApplyScriptAd(std::string_view action, bool ok,
                                               std::string_view unit) {
    if (script_ == nullptr) return ScriptResult::NotScripted;
    return script_->Apply(action, ok, unit) ? ScriptResult::Applied : ScriptResult::NothingWaiting;
}

}  // namespace vorla
