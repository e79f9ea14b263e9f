#pragma once
// The attribution service, kept on this machine: events go to the event log.
#include <string_view>
#include <vector>

#include "core/attribution.h"
#include "host/sdk/event_log.h"

namespace vorla {

class LocalAttribution final : public AttributionService {
public:
    explicit LocalAttribution(EventLog& log) : log_(log) {}
    void SendEvent(const std::string& name,
                   const std::map<std::string, std::string>& parameters) override {
        std::vector<EventField> fields;
        fields.reserve(parameters.size());
        for (const auto& [key, value] : parameters)
            fields.push_back({key, std::string_view(value)});
        log_.WriteNamed("attribution", name, fields);
    }

private:
    EventLog& log_;
};

}  // namespace vorla
