#pragma once
// The attribution service: named events with a string map, sent as they happen.
#include <map>
#include <string>

namespace vorla {

class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual void SendEvent(const std::string& name,
                           const std::map<std::string, std::string>& parameters) = 0;
};

}  // namespace vorla
