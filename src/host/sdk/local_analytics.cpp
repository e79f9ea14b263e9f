#include "host/sdk/local_analytics.h"

#include <cctype>

namespace vorla {

namespace {

// The naming rules analytics services commonly enforce: a letter, then letters, digits and
// underscores, 40 at most. Keeping to them here means a name that works locally works there.
bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name[0]))) {
        return false;
    }
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

ServiceFailure CheckNames(const std::string& event, const std::vector<EventParameter>& params) {
    if (!ValidName(event)) return "invalid event name \"" + event + "\"";
    for (const auto& p : params) {
        if (!ValidName(p.name)) return "invalid parameter name \"" + p.name + "\" of " + event;
    }
    return std::nullopt;
}

}  // namespace

void LocalAnalytics::CheckAndFixDependenciesAsync(
    std::function<void(DependencyStatus)> continuation) {
    DependencyStatus status = settings_.dependencyStatus;
    work_.Start(settings_.checkSeconds, nullptr, [status, continuation = std::move(continuation)] {
        if (continuation) continuation(status);
    });
}

ServiceFailure LocalAnalytics::LogEvent(const std::string& name) {
    return LogEvent(name, std::vector<EventParameter>{});
}

ServiceFailure LocalAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                        int64_t value) {
    return LogEvent(name, std::vector<EventParameter>{{parameterName, value}});
}

ServiceFailure LocalAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                        double value) {
    return LogEvent(name, std::vector<EventParameter>{{parameterName, value}});
}

ServiceFailure LocalAnalytics::LogEvent(const std::string& name,
                                        const std::vector<EventParameter>& parameters) {
    if (auto e = CheckNames(name, parameters)) return e;
    nlohmann::json params = nlohmann::json::object();
    for (const auto& p : parameters) {
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    return log_.Write("analytics", {{"name", name}, {"params", std::move(params)}});
}

ServiceFailure LocalAnalytics::SetUserProperty(const std::string& name,
                                               const std::string& property) {
    if (!ValidName(name)) return "invalid user property name \"" + name + "\"";
    return log_.Write("user_property", {{"name", name}, {"value", property}});
}

}  // namespace vorla
