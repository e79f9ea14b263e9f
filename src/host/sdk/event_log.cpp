#include "host/sdk/event_log.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/engine.h"
#include "core/trace.h"
#include "host/scene/trace_json.h"

namespace vorla {

// What WriteNamed writes with, made once with the log. Text and numbers come out as nlohmann
// writes them: plain ASCII, which every name and nearly every value is, goes straight in, and
// numbers go through one serializer kept for the purpose (a dump of its own makes a writer and
// a string for each).
struct EventLog::Writer {
    std::string line;
    std::string params;
    std::string number;
    nlohmann::detail::serializer<nlohmann::json> numbers{
        nlohmann::detail::output_adapter<char>(number), ' ',
        nlohmann::json::error_handler_t::replace};
    std::vector<size_t> order;

    Writer() {
        line.reserve(256);
        params.reserve(128);
        number.reserve(32);
        order.reserve(8);
    }

    template <typename T>
    void Number(std::string& out, T value) {
        number.clear();
        numbers.dump(nlohmann::json(value), false, false, 0);
        out += number;
    }

    static void Text(std::string& out, std::string_view text) {
        const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
            return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
        });
        if (!plain) {
            out += nlohmann::json(std::string(text))
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return;
        }
        out += '"';
        out += text;
        out += '"';
    }

    // The object's members in key order, as a JSON object keeps them; of a name given twice,
    // the last value, as assigning it twice leaves it.
    void Params(std::span<const EventField> fields) {
        order.clear();
        for (size_t i = 0; i < fields.size(); ++i)
            order.push_back(i);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (fields[a].name != fields[b].name) return fields[a].name < fields[b].name;
            return a < b;
        });
        params.clear();
        params += '{';
        bool first = true;
        for (size_t k = 0; k < order.size(); ++k) {
            const EventField& f = fields[order[k]];
            if (k + 1 < order.size() && fields[order[k + 1]].name == f.name) continue;
            if (!first) params += ',';
            first = false;
            Text(params, f.name);
            params += ':';
            std::visit(
                [this](const auto& v) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string_view>) {
                        Text(params, v);
                    } else {
                        Number(params, v);
                    }
                },
                f.value);
        }
        params += '}';
    }
};

EventLog::EventLog(std::filesystem::path file, Engine& engine)
    : file_(std::move(file)), engine_(engine), writer_(std::make_unique<Writer>()) {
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
    return WriteLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

ServiceFailure EventLog::WriteNamed(std::string_view kind, std::string_view name,
                                    std::span<const EventField> params) {
    std::lock_guard lock(m_);
    Trace& trace = engine_.GetTrace();
    const bool traced = trace.Wants(kind);
    const bool written = !file_.empty() && !failed_;
    Writer& w = *writer_;
    if (traced || written) w.Params(params);
    if (traced) {
        w.line.clear();
        Writer::Text(w.line, name);
        trace.Emit(kind, {{"name", TraceValue::JsonText{w.line}},
                          {"params", TraceValue::JsonText{w.params}}});
    }
    if (file_.empty()) return std::nullopt;
    if (failed_) return "the event file " + file_.string() + " cannot be written";
    w.line.clear();
    w.line += "{\"kind\":";
    Writer::Text(w.line, kind);
    w.line += ",\"name\":";
    Writer::Text(w.line, name);
    w.line += ",\"params\":";
    w.line += w.params;
    w.line += ",\"time\":";
    w.Number(w.line, std::round(engine_.GetClock().NowSeconds() * 1e3) / 1e3);
    w.line += "}\n";
    return WriteLine(w.line);
}

ServiceFailure EventLog::WriteLine(const std::string& text) {
    // Flushed per event, so the file is whole even if the run ends abruptly.
    if (std::fputs(text.c_str(), out_) < 0 || std::fflush(out_) != 0) {
        failed_ = true;
        engine_.LogError("writing the event file " + file_.string() + " failed");
        return "the event file " + file_.string() + " cannot be written";
    }
    return std::nullopt;
}

}  // namespace vorla
