#pragma once
// The remote configuration service, kept on this machine. The "server" is a JSON file of
// keys and values; a fetch reads it on a worker thread and completes at a fixed point of
// game time. A missing file is a failed fetch (reason error); a malformed one too, with one
// error line naming the file and the place. Fetches that reach the server closer together
// than the minimum interval are throttled until the interval has passed. Calls may come from
// any thread.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/remote_config.h"
#include "host/sdk/deferred_work.h"
#include "host/sdk/sdk_settings.h"

namespace vorla {

class Engine;

class LocalRemoteConfig final : public RemoteConfigService {
public:
    LocalRemoteConfig(const RemoteConfigSettings& settings, DeferredWork& work, Clock& clock,
                      Engine& engine)
        : settings_(settings), work_(work), clock_(clock), engine_(engine) {}

    void SetDefaultsAsync(const ConfigDefaults& defaults) override;
    void FetchAsync(double cacheExpirationSeconds,
                    std::function<void(const FetchRequest&)> continuation) override;
    void FetchAndActivateAsync() override;
    ConfigInfo Info() const override;
    RemoteSetting GetValue(const std::string& key) const override;

    // What the server file holds, as text per key; an error names the file and the place.
    struct ServerRead {
        bool found = false;
        std::map<std::string, std::string> values;
        std::optional<std::string> error;
    };
    static ServerRead ReadServer(const std::filesystem::path& file);

private:
    void Complete(const ServerRead& read, bool throttled, bool fromCache,
                  const std::function<void(const FetchRequest&)>& continuation);

    RemoteConfigSettings settings_;
    DeferredWork& work_;
    Clock& clock_;
    Engine& engine_;

    mutable std::mutex m_;
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> fetched_;
    std::map<std::string, std::string> active_;
    bool has_fetched_ = false;
    std::optional<double> last_server_fetch_;  // when the last fetch went to the server
    int in_flight_ = 0;
    ConfigInfo info_;
};

}  // namespace vorla
