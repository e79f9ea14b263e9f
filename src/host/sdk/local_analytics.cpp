/*
 * Checks names before anything is logged, then passes events and user properties on to the event
 * log. The LogEvent overloads differ in how they gather parameters into EventField views; they
 * meet in Send, which checks and then writes. A bad name comes back to the caller as a text, and
 * nothing of that event is written.
 */
#include "host/sdk/local_analytics.h"

#include <array>
#include <cctype>
#include <span>
#include <string_view>

namespace vorla {

namespace {

// The naming rules analytics services commonly enforce: a letter, then letters, digits and
// underscores, 40 at most. Keeping to them here means a name that works locally works there.
bool ValidName(std::string_view name) {
    // The empty test has to precede name[0]. The casts are needed because isalpha and isalnum are
    // undefined for negative char values. For example, level_2 passes, while 2nd_level and level-2
    // do not.
    if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name[0]))) {
        return false;
    }
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

ServiceFailure CheckNames(const std::string& event, std::span<const EventField> params) {
    if (!ValidName(event)) return "invalid event name \"" + event + "\"";
    for (const auto& p : params) {
        if (!ValidName(p.name)) {
            return "invalid parameter name \"" + std::string(p.name) + "\" of " + event;
        }
    }
    return std::nullopt;
}

ServiceFailure Send(EventLog& log, const std::string& name, std::span<const EventField> params) {
    if (auto e = CheckNames(name, params)) return e;
    return log.WriteNamed("analytics", name, params);
}

}  // namespace

void LocalAnalytics::CheckAndFixDependenciesAsync(
    std::function<void(DependencyStatus)> continuation) {
    DependencyStatus status = settings_.dependencyStatus;
    // The status is copied into the callback, which therefore does not touch this object when it
    // runs later.
    work_.Start(settings_.checkSeconds, nullptr, [status, continuation = std::move(continuation)] {
        if (continuation) continuation(status);
    });
}

ServiceFailure LocalAnalytics::LogEvent(const std::string& name) {
    return Send(log_, name, {});
}

ServiceFailure LocalAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                        int64_t value) {
    const EventField field{parameterName, value};
    return Send(log_, name, {&field, 1});
}

ServiceFailure LocalAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                        double value) {
    const EventField field{parameterName, value};
    return Send(log_, name, {&field, 1});
}

ServiceFailure LocalAnalytics::LogEvent(const std::string& name,
                                        const std::vector<EventParameter>& parameters) {
    // Views of the caller's parameters, on the stack for the few an event has.
    constexpr size_t kOnStack = 8;
    // With 8 parameters the views stay in this array; 9 go to the heap. Both stores are declared
    // outside the branch because they have to last until Send returns.
    std::array<EventField, kOnStack> stack;
    std::vector<EventField> heap;
    std::span<EventField> fields;
    if (parameters.size() <= kOnStack) {
        fields = std::span(stack).first(parameters.size());
    } else {
        heap.resize(parameters.size());
        fields = heap;
    }
    for (size_t i = 0; i < parameters.size(); ++i) {
        fields[i].name = parameters[i].name;
        std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                    // Here v refers to the caller's own string, so the view outlasts the visit and
                    // is still good when Send writes it.
                    fields[i].value = std::string_view(v);
                } else {
                    fields[i].value = v;
                }
            },
            parameters[i].value);
    }
    return Send(log_, name, fields);
}

ServiceFailure LocalAnalytics::SetUserProperty(const std::string& name,
                                               const std::string& property) {
    // The name alone is checked; the property text is passed on as it is.
    if (!ValidName(name)) return "invalid user property name \"" + name + "\"";
    return log_.Write("user_property", {{"name", name}, {"value", property}});
}

}  // namespace vorla
