#pragma once
// The remote configuration service as the game sees it: defaults installed by the game,
// values fetched from a server and activated, and what the last fetch did.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace vorla {

// Where a value came from: nowhere (the key has no value), an installed default, or the
// server's activated values.
enum class ValueSource { Static, Default, Remote };

struct RemoteSetting {
    ValueSource source = ValueSource::Static;
    std::string text;
    // "true" and "1" read true; "false", "0", any other text and no value at all read false.
    bool BooleanValue() const;
};

using ConfigDefaultValue = std::variant<bool, int64_t, double, std::string>;
using ConfigDefaults = std::map<std::string, ConfigDefaultValue>;

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

// Times are seconds on the host's clock (see Clock::NowSeconds).
struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Failure;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;  // nothing fetched yet
    double fetchTime = 0;
    double throttledEndTime = 0;
};

// How an asynchronous request ended. A finished request counts as completed whatever its
// outcome, so callers test cancelled and faulted first.
enum class TaskStatus { RanToCompletion, Faulted, Canceled };
struct FetchRequest {
    TaskStatus status = TaskStatus::RanToCompletion;
    bool IsCanceled() const { return status == TaskStatus::Canceled; }
    bool IsFaulted() const { return status == TaskStatus::Faulted; }
    bool IsCompleted() const { return true; }
};

class RemoteConfigService {
public:
    virtual ~RemoteConfigService() = default;
    // Asynchronous; nothing to wait for.
    virtual void SetDefaultsAsync(const ConfigDefaults& defaults) = 0;
    // Asynchronous: `continuation` runs once, on a worker thread. With a cache lifetime of
    // zero every fetch asks the server, subject to the service's throttling.
    virtual void FetchAsync(double cacheExpirationSeconds,
                            std::function<void(const FetchRequest&)> continuation) = 0;
    // Asynchronous; the fetched values become the active ones when it completes.
    virtual void FetchAndActivateAsync() = 0;
    virtual ConfigInfo Info() const = 0;
    virtual RemoteSetting GetValue(const std::string& key) const = 0;
};

// A time on the host's clock as "YYYY-MM-DD HH:MM:SS", for log lines.
std::string ServiceTimeText(double seconds);

}  // namespace vorla
