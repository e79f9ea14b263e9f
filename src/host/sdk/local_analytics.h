#pragma once
// The analytics service, kept on this machine: events and user properties go to the event
// log. The dependency check reports the status the settings name, on a worker thread.
#include "core/analytics.h"
#include "host/sdk/deferred_work.h"
#include "host/sdk/event_log.h"
#include "host/sdk/sdk_settings.h"

namespace vorla {

class LocalAnalytics final : public AnalyticsService {
public:
    LocalAnalytics(const AnalyticsSettings& settings, DeferredWork& work, EventLog& log)
        : settings_(settings), work_(work), log_(log) {}

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override;
    ServiceFailure LogEvent(const std::string& name) override;
    ServiceFailure LogEvent(const std::string& name, const std::string& parameterName,
                            int64_t value) override;
    ServiceFailure LogEvent(const std::string& name, const std::string& parameterName,
                            double value) override;
    ServiceFailure LogEvent(const std::string& name,
                            const std::vector<EventParameter>& parameters) override;
    ServiceFailure SetUserProperty(const std::string& name, const std::string& property) override;
    std::string PurchaseEventName() const override { return "purchase"; }
    std::string CurrencyParameterName() const override { return "currency"; }
    std::string ValueParameterName() const override { return "value"; }

private:
    AnalyticsSettings settings_;
    DeferredWork& work_;
    EventLog& log_;
};

}  // namespace vorla
