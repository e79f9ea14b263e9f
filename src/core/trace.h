#pragma once
// The run's trace: one JSON object per line, each with the game time `t`, the `frame` and
// the `kind` of event. The format is documented in docs/trace.md and kept backward
// compatible; tests outside the code base read it.
#include <nlohmann/json.hpp>
#include <string_view>

namespace vorla {

class Trace {
public:
    virtual ~Trace() = default;
    virtual void Emit(std::string_view kind, nlohmann::json fields = nlohmann::json::object()) = 0;
    // Whether a line of this kind goes anywhere; callers whose fields cost something to
    // build ask first.
    virtual bool Wants(std::string_view kind) const {
        (void)kind;
        return true;
    }
};

}  // namespace vorla
