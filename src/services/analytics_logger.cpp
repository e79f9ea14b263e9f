/*
 * Forwards each call straight to the engine's analytics service, looked up anew every time, and
 * keeps no state of its own. Readiness isn't checked here; AnalyticsManager does that before it
 * calls.
 */
#include "services/analytics_logger.h"

#include <cstdint>

#include "core/engine.h"

namespace vorla {

namespace {
AnalyticsService& Service() {
    return Engine::Get().Service<AnalyticsService>();
}
}  // namespace

void AnalyticsLogger::LogEvent(const std::string& eventName) {
    Service().LogEvent(eventName);
}

void AnalyticsLogger::LogEvent(const std::string& eventName, const std::string& parameterName,
                               int value) {
    // An int converts equally well to int64_t and to double, so the cast states that the value is
    // sent as an integer.
    Service().LogEvent(eventName, parameterName, static_cast<int64_t>(value));
}

void AnalyticsLogger::LogEvent(const std::string& eventName, const std::string& parameterName,
                               double value) {
    Service().LogEvent(eventName, parameterName, value);
}

void AnalyticsLogger::LogEvent(const std::string& eventName,
                               const std::vector<EventParameter>& parameters) {
    // A result that tests true carries the reason for the refusal, which goes to the log and no
    // further.
    if (auto failure = Service().LogEvent(eventName, parameters)) Log("EX " + *failure);
}

void AnalyticsLogger::SetUserProperty(const std::string& propertyName,
                                      const std::string& property) {
    Service().SetUserProperty(propertyName, property);
}

void AnalyticsLogger::LogPurchase(double amount, const std::string& currencyCode) {
    AnalyticsService& s = Service();
    // The event and parameter names come from the service, so purchases are filed under its own
    // standard names. The result isn't looked at, unlike in the parameter-list LogEvent.
    s.LogEvent(s.PurchaseEventName(), std::vector<EventParameter>{
                                          {s.CurrencyParameterName(), currencyCode},
                                          {s.ValueParameterName(), amount},
                                      });
}

}  // namespace vorla
