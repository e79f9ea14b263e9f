#include "host/sdk/event_log.h"

#include <cmath>

#include "core/clock.h"
#include "core/engine.h"
#include "core/trace.h"
#include "host/scene/trace_json.h"

namespace vorla {

EventLog::EventLog(std::filesystem::path file, Engine& engine)
    : file_(std::move(file)), engine_(engine) {
    if (file_.empty()) return;
    out_ = std::fopen(file_.c_str(), "w");
    if (out_ == nullptr) {
        failed_ = true;
        engine_.LogError("cannot write the event file " + file_.string());
    }
}

EventLog::~EventLog() {
    if (out_ != nullptr) std::fclose(out_);
}

ServiceFailure EventLog::Write(std::string_view kind, nlohmann::json fields) {
    std::lock_guard lock(m_);
    if (Trace& trace = engine_.GetTrace(); trace.Wants(kind))
        trace.Emit(kind, TraceFieldsOf(fields));
    if (file_.empty()) return std::nullopt;
    if (failed_) return "the event file " + file_.string() + " cannot be written";
    nlohmann::json line = std::move(fields);
    line["kind"] = kind;
    line["time"] = std::round(engine_.GetClock().NowSeconds() * 1e3) / 1e3;
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Flushed per event, so the file is whole even if the run ends abruptly.
    if (std::fputs(text.c_str(), out_) < 0 || std::fflush(out_) != 0) {
        failed_ = true;
        engine_.LogError("writing the event file " + file_.string() + " failed");
        return "the event file " + file_.string() + " cannot be written";
    }
    return std::nullopt;
}

}  // namespace vorla
