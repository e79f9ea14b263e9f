#include "host/replay/jsonl_trace.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/engine.h"

namespace vorla {

namespace {

// Written as nlohmann writes them: shortest round-trip numbers, text as UTF-8 with bad
// bytes replaced.
void AppendValue(std::string& line, const TraceValue& value) {
    std::visit(
        [&line](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, TraceValue::JsonText>) {
                line += v.text;
            } else if constexpr (std::is_same_v<T, TraceValue::Numbers>) {
                line += '[';
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i > 0) line += ',';
                    line += nlohmann::json(v[i]).dump();
                }
                line += ']';
            } else {
                line += nlohmann::json(v).dump(-1, ' ', false,
                                               nlohmann::json::error_handler_t::replace);
            }
        },
        value.Get());
}

}  // namespace

void JsonlTrace::Emit(std::string_view kind, const TraceFields& fields) {
    const bool keep = Keeps(kind);
    if (out_ == nullptr && !keep) return;
    double t = engine_ != nullptr ? std::round(engine_->Time() * 1e6) / 1e6 : 0.0;
    int64_t frame = engine_ != nullptr ? engine_->FrameCount() : 0;
    std::string line = "{\"t\":" + nlohmann::json(t).dump() +
                       ",\"frame\":" + std::to_string(frame) +
                       ",\"kind\":" + nlohmann::json(kind).dump();
    // Fields in key order after the fixed head, so two runs with the same inputs match.
    sorted_.clear();
    for (const auto& item : fields.Items())
        sorted_.push_back(&item);
    std::sort(sorted_.begin(), sorted_.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* item : sorted_) {
        line += ',';
        line += nlohmann::json(item->first).dump();
        line += ':';
        AppendValue(line, item->second);
    }
    line += "}";
    if (out_ != nullptr) {
        if (std::fputs(line.c_str(), out_) < 0 || std::fputc('\n', out_) == EOF) failed_ = true;
    }
    if (keep) lines_.push_back(std::move(line));
}

}  // namespace vorla
