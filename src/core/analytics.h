#pragma once
// The analytics service as the game sees it: named events, user properties, and the
// dependency check that has to succeed before anything is sent. A real adaptor and the
// local stand-in (host/sdk) both sit behind this interface.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorla {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

// "Available", "UnavailableOther", ...: the enumerator's own name.
const char* DependencyStatusName(DependencyStatus status);
bool DependencyStatusFromName(std::string_view name, DependencyStatus* out);

struct EventParameter {
    std::string name;
    std::variant<std::string, int64_t, double> value;
};

// What a service call that went wrong reports: its message. Empty when the call went
// through. Services report this way rather than by throwing, so nothing unwinds through
// the game's code.
using ServiceFailure = std::optional<std::string>;

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;

    // Asynchronous: `continuation` runs once, on a worker thread, with the result.
    virtual void CheckAndFixDependenciesAsync(
        std::function<void(DependencyStatus)> continuation) = 0;

    virtual ServiceFailure LogEvent(const std::string& name) = 0;
    virtual ServiceFailure LogEvent(const std::string& name, const std::string& parameterName,
                                    int64_t value) = 0;
    virtual ServiceFailure LogEvent(const std::string& name, const std::string& parameterName,
                                    double value) = 0;
    virtual ServiceFailure LogEvent(const std::string& name,
                                    const std::vector<EventParameter>& parameters) = 0;
    virtual ServiceFailure SetUserProperty(const std::string& name,
                                           const std::string& property) = 0;

    // The service's standard purchase event and its currency and value parameters.
    virtual std::string PurchaseEventName() const = 0;
    virtual std::string CurrencyParameterName() const = 0;
    virtual std::string ValueParameterName() const = 0;
};

}  // namespace vorla
