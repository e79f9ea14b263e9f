#pragma once
// The attribution service, kept on this machine: events go to the event log.
#include "core/attribution.h"
#include "host/sdk/event_log.h"

namespace vorla {

class LocalAttribution final : public AttributionService {
public:
    explicit LocalAttribution(EventLog& log) : log_(log) {}
    void SendEvent(const std::string& name,
                   const std::map<std::string, std::string>& parameters) override {
        log_.Write("attribution", {{"name", name}, {"params", parameters}});
    }

private:
    EventLog& log_;
};

}  // namespace vorla
