#include "host/replay/jsonl_trace.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/engine.h"
#include "host/scene/runtime.h"

namespace vorla {

// Numbers as nlohmann writes them, through one writer made once: a dump of its own makes a
// writer and a string per number, two allocations for each time stamp.
struct JsonlTrace::Numbers {
    std::string text;
    nlohmann::detail::serializer<nlohmann::json> writer{
        nlohmann::detail::output_adapter<char>(text), ' ', nlohmann::json::error_handler_t::strict};

    template <typename T>
    void Append(std::string& line, T value) {
        text.clear();
        writer.dump(nlohmann::json(value), false, false, 0);
        line += text;
    }
};

JsonlTrace::JsonlTrace(std::FILE* out, bool keepLines, std::vector<std::string> keepKinds)
    : out_(out),
      keep_(keepLines),
      keepKinds_(std::move(keepKinds)),
      numbers_(std::make_unique<Numbers>()) {
    lines_.reserve(16);
    spare_.reserve(16);
    sorted_.reserve(16);
}

JsonlTrace::~JsonlTrace() = default;
JsonlTrace::JsonlTrace(JsonlTrace&&) noexcept = default;
JsonlTrace& JsonlTrace::operator=(JsonlTrace&&) noexcept = default;

void JsonlTrace::ForgetLines() {
    for (std::string& line : lines_) {
        line.clear();
        spare_.push_back(std::move(line));
    }
    lines_.clear();
}

namespace {

constexpr size_t kLineRoom = 512;

// Text as nlohmann writes it (UTF-8, bad bytes replaced). Plain ASCII, which nearly every
// key and value is, needs no escaping and goes straight in: a JSON string of its own would
// cost an allocation per field.
void AppendString(std::string& line, std::string_view text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    });
    if (!plain) {
        line += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    line += '"';
    line += text;
    line += '"';
}

// A coordinate to the millimetre, as nlohmann writes the double nearest it ("16.541", "-9.0",
// "-0.0"), without the allocation a dump costs: positions come by the dozen in a match.
void AppendMillis(std::string& line, float value) {
    const double v = static_cast<double>(value);
    if (!std::isfinite(v) || std::fabs(v) >= 1e12) {
        line += nlohmann::json(std::round(v * 1000.0) / 1000.0).dump();
        return;
    }
    const auto millis = std::llround(v * 1000.0);
    if (millis < 0 || (millis == 0 && std::signbit(v))) line += '-';
    const auto magnitude = static_cast<unsigned long long>(millis < 0 ? -millis : millis);
    line += std::to_string(magnitude / 1000);
    line += '.';
    char digits[4] = {static_cast<char>('0' + magnitude % 1000 / 100),
                      static_cast<char>('0' + magnitude % 100 / 10),
                      static_cast<char>('0' + magnitude % 10), '\0'};
    int length = 3;
    while (length > 1 && digits[length - 1] == '0')
        --length;
    line.append(digits, static_cast<size_t>(length));
}

void AppendPosition(std::string& line, const TraceValue::Position& p) {
    line += '[';
    AppendMillis(line, p.x);
    line += ',';
    AppendMillis(line, p.y);
    line += ',';
    AppendMillis(line, p.z);
    line += ']';
}

}  // namespace

// Written as nlohmann writes them: shortest round-trip numbers, text as above.
void JsonlTrace::AppendValue(std::string& line, const TraceValue& value) {
    std::visit(
        [this, &line](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, TraceValue::JsonText>) {
                line += v.text;
            } else if constexpr (std::is_same_v<T, TraceValue::Position>) {
                AppendPosition(line, v);
            } else if constexpr (std::is_same_v<T, TraceValue::Box>) {
                line += "{\"center\":";
                AppendPosition(line, v.center);
                line += ",\"extents\":";
                AppendPosition(line, v.extents);
                line += '}';
            } else if constexpr (std::is_same_v<T, std::string>) {
                AppendString(line, v);
            } else {
                numbers_->Append(line, v);
            }
        },
        value.Get());
}

void JsonlTrace::Emit(std::string_view kind, const TraceFields& fields) {
    const bool keep = Keeps(kind);
    if (out_ == nullptr && !keep) return;
    double t = runtime_ != nullptr ? std::round(runtime_->HostTime() * 1e6) / 1e6 : 0.0;
    int64_t frame = runtime_ != nullptr ? runtime_->FrameCount() : 0;
    // A kept line reuses a forgotten one's memory; one only written reuses the last.
    std::string line;
    if (!keep) {
        line = std::move(written_);
        line.clear();
    } else if (!spare_.empty()) {
        line = std::move(spare_.back());
        spare_.pop_back();
    }
    // Room for a sight line, the longest a match writes often (positions and boxes): one that
    // outgrew a smaller start would cost two allocations.
    if (line.capacity() < kLineRoom) line.reserve(kLineRoom);
    line += "{\"t\":";
    numbers_->Append(line, t);
    line += ",\"frame\":";
    line += std::to_string(frame);
    line += ",\"kind\":";
    AppendString(line, kind);
    // Fields in key order after the fixed head, so two runs with the same inputs match.
    sorted_.clear();
    for (const auto& item : fields.Items())
        sorted_.push_back(&item);
    std::sort(sorted_.begin(), sorted_.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* item : sorted_) {
        line += ',';
        AppendString(line, item->first);
        line += ':';
        AppendValue(line, item->second);
    }
    line += "}";
    if (out_ != nullptr) {
        if (std::fputs(line.c_str(), out_) < 0 || std::fputc('\n', out_) == EOF) failed_ = true;
    }
    if (keep) {
        lines_.push_back(std::move(line));
    } else {
        written_ = std::move(line);
    }
}

}  // namespace vorla
