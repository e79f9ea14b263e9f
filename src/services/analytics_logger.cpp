#include "services/analytics_logger.h"

#include <cstdint>

#include "core/engine.h"

namespace vorla {

namespace {
AnalyticsService* Service() {
    return Engine::Get().Service<AnalyticsService>();
}
}  // namespace

void AnalyticsLogger::LogEvent(const std::string& eventName) {
    if (auto* s = Service()) s->LogEvent(eventName);
}

void AnalyticsLogger::LogEvent(const std::string& eventName, const std::string& parameterName,
                               int value) {
    if (auto* s = Service()) s->LogEvent(eventName, parameterName, static_cast<int64_t>(value));
}

void AnalyticsLogger::LogEvent(const std::string& eventName, const std::string& parameterName,
                               double value) {
    if (auto* s = Service()) s->LogEvent(eventName, parameterName, value);
}

void AnalyticsLogger::LogEvent(const std::string& eventName,
                               const std::vector<EventParameter>& parameters) {
    auto* s = Service();
    if (s == nullptr) return;
    if (auto failure = s->LogEvent(eventName, parameters)) Log("EX " + *failure);
}

void AnalyticsLogger::SetUserProperty(const std::string& propertyName,
                                      const std::string& property) {
    if (auto* s = Service()) s->SetUserProperty(propertyName, property);
}

void AnalyticsLogger::LogPurchase(double amount, const std::string& currencyCode) {
    auto* s = Service();
    if (s == nullptr) return;
    s->LogEvent(s->PurchaseEventName(), std::vector<EventParameter>{
                                            {s->CurrencyParameterName(), currencyCode},
                                            {s->ValueParameterName(), amount},
                                        });
}

}  // namespace vorla
