#pragma once
// What the local analytics and attribution services "send": one JSON line per event in the
// event file of the data directory, and the same event in the trace. Calls may come from
// any thread.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/analytics.h"

namespace vorla {

class Engine;

// One parameter of a named event, as its caller holds it: nothing is copied.
struct EventField {
    std::string_view name;
    std::variant<std::string_view, int64_t, double> value;
};

class EventLog {
public:
    // Starts `file` afresh for this run; an empty path keeps no file, only the trace.
    EventLog(std::filesystem::path file, Engine& engine);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // A line {"kind": ..., fields..., "time": host clock seconds} and a trace event of that
    // kind with the fields.
    ServiceFailure Write(std::string_view kind, nlohmann::json fields);
    // The same as Write with the fields {"name": name, "params": {params...}} (a name given
    // twice keeps its last value), written through kept buffers instead of a JSON document:
    // an event a match logs allocates nothing once the buffers have grown to it.
    ServiceFailure WriteNamed(std::string_view kind, std::string_view name,
                              std::span<const EventField> params);

private:
    struct Writer;
    ServiceFailure WriteLine(const std::string& text);

    std::filesystem::path file_;
    Engine& engine_;
    std::mutex m_;
    std::FILE* out_ = nullptr;
    bool failed_ = false;
    std::unique_ptr<Writer> writer_;
};

}  // namespace vorla
