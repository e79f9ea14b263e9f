#pragma once
// A thin wrapper over the analytics service that never lets a failure of the service reach
// the game: a refused call is dropped, and only the parameter-list event reports it.
#include <string>
#include <vector>

#include "core/analytics.h"

namespace vorla {

class AnalyticsLogger {
public:
    void LogEvent(const std::string& eventName);
    void LogEvent(const std::string& eventName, const std::string& parameterName, int value);
    void LogEvent(const std::string& eventName, const std::string& parameterName, double value);
    void LogEvent(const std::string& eventName, const std::vector<EventParameter>& parameters);
    void SetUserProperty(const std::string& propertyName, const std::string& property);
    void LogPurchase(double amount, const std::string& currencyCode);
};

}  // namespace vorla
