/*
 * Puts the game's default switches into the remote config service, fetches newer values and hands
 * out single settings by key. FetchData stores the caller's callback and starts an asynchronous
 * fetch, whose completion comes back through FetchComplete; that method logs the outcome and runs
 * the callback once the service reports a successful fetch. The object itself keeps only the
 * callback, and GetValues asks the service on each call.
 */
#include "services/remote_config_manager.h"

#include "core/engine.h"

namespace vorla {

namespace {
RemoteConfigService& Service() {
    return Engine::Get().Service<RemoteConfigService>();
}
}  // namespace

void RemoteConfigManager::SetupDefaultConfigs() {
    ConfigDefaults defaults;
    defaults["EnableRateGame"] = true;
    defaults["EnableAppOpenAds"] = true;
    SetupDefaultConfigs(&defaults);
}

void RemoteConfigManager::SetupDefaultConfigs(const ConfigDefaults* defaults) {
    if (defaults == nullptr) return;
    Service().SetDefaultsAsync(*defaults);
}

// The object must be owned by a shared_ptr, or the weak pointer below is empty and the completion
// does nothing. One callback is kept, so a second call replaces the first one's.
void RemoteConfigManager::FetchData(std::function<void()> onSuccess) {
    m_FetchSuccessCallback = std::move(onSuccess);
    // The owner may be gone by the time the fetch finishes on its worker thread.
    std::weak_ptr<RemoteConfigManager> self = weak_from_this();
    Service().FetchAsync(0, [self](const FetchRequest& request) {
        if (auto manager = self.lock()) manager->FetchComplete(request);
    });
}

RemoteSetting RemoteConfigManager::GetValues(const std::string& key) {
    return Service().GetValue(key);
}

void RemoteConfigManager::FetchComplete(const FetchRequest& request) {
    if (request.IsCanceled()) {
        Log("Fetch canceled.");
    } else if (request.IsFaulted()) {
        Log("Fetch encountered an error.");
    } else if (request.IsCompleted()) {
        Log("Fetch completed successfully!");
    }
    // What follows depends on the service's last fetch status; the request's own state above is
    // only logged.
    RemoteConfigService& s = Service();
    ConfigInfo info = s.Info();
    switch (info.lastFetchStatus) {
        case LastFetchStatus::Success:
            s.FetchAndActivateAsync();
            Log("Remote data loaded and ready (last fetch time " + ServiceTimeText(info.fetchTime) +
                ").");
            if (m_FetchSuccessCallback) m_FetchSuccessCallback();
            break;
        case LastFetchStatus::Failure:
            switch (info.lastFetchFailureReason) {
                case FetchFailureReason::Throttled:
                    Log("Fetch throttled until " + ServiceTimeText(info.throttledEndTime));
                    break;
                case FetchFailureReason::Error:
                    Log("Fetch failed for unknown reason");
                    break;
                case FetchFailureReason::Invalid:
                    break;
            }
            break;
        case LastFetchStatus::Pending:
            Log("Latest Fetch call still pending.");
            break;
    }
}

}  // namespace vorla
