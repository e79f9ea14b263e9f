#pragma once
// What the local analytics and attribution services "send": one JSON line per event in the
// event file of the data directory, and the same event in the trace. Calls may come from
// any thread.
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/analytics.h"

namespace vorla {

class Engine;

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

private:
    std::filesystem::path file_;
    Engine& engine_;
    std::mutex m_;
    std::FILE* out_ = nullptr;
    bool failed_ = false;
};

}  // namespace vorla
