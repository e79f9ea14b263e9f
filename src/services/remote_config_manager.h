#pragma once
// The game's remote switches: installs their defaults, fetches the server's values and reads
// them. Fetch completions run on a worker thread (see AnalyticsManager).
#include <functional>
#include <memory>
#include <string>

#include "core/remote_config.h"

namespace vorla {

class RemoteConfigManager : public std::enable_shared_from_this<RemoteConfigManager> {
public:
    std::function<void()> m_FetchSuccessCallback;

    void SetupDefaultConfigs();
    // Null hands nothing to the service.
    void SetupDefaultConfigs(const ConfigDefaults* defaults);
    void FetchData(std::function<void()> onSuccess);
    RemoteSetting GetValues(const std::string& key);
    void FetchComplete(const FetchRequest& request);
};

}  // namespace vorla
