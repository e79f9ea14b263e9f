#include "host/replay/jsonl_trace.h"

#include <cmath>

#include "core/engine.h"

namespace vorla {

void JsonlTrace::Emit(std::string_view kind, nlohmann::json fields) {
    const bool keep = Keeps(kind);
    if (out_ == nullptr && !keep) return;
    double t = engine_ != nullptr ? std::round(engine_->Time() * 1e6) / 1e6 : 0.0;
    int64_t frame = engine_ != nullptr ? engine_->FrameCount() : 0;
    // nlohmann sorts object keys, so the fixed head is written by hand before the fields.
    std::string line = "{\"t\":" + nlohmann::json(t).dump() +
                       ",\"frame\":" + std::to_string(frame) +
                       ",\"kind\":" + nlohmann::json(kind).dump();
    if (fields.is_object()) {
        for (const auto& [key, value] : fields.items()) {
            line += ',';
            line += nlohmann::json(key).dump();
            line += ':';
            line += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    line += "}";
    if (out_ != nullptr) {
        if (std::fputs(line.c_str(), out_) < 0 || std::fputc('\n', out_) == EOF) failed_ = true;
    }
    if (keep) lines_.push_back(std::move(line));
}

}  // namespace vorla
