#pragma once
// The trace as JSON lines. Keys come out in a fixed order (t, frame, kind, then the event's
// fields sorted by name) and times rounded to microseconds, so that two runs with the same
// inputs give the same bytes.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/trace.h"

namespace vorla {

class Runtime;

class JsonlTrace final : public Trace {
public:
    // Writes to `out` when given (not owned); keeps nothing in memory unless asked, and then
    // every line or, with `keepKinds`, only the lines of those kinds.
    explicit JsonlTrace(std::FILE* out = nullptr, bool keepLines = false,
                        std::vector<std::string> keepKinds = {})
        : out_(out), keep_(keepLines), keepKinds_(std::move(keepKinds)) {}
    // Lines carry the run's clock and frame (Runtime::HostTime), which keep going while
    // the game waits.
    void Bind(const Runtime* runtime) { runtime_ = runtime; }
    void Emit(std::string_view kind, const TraceFields& fields) override;
    bool Wants(std::string_view kind) const override { return out_ != nullptr || Keeps(kind); }

    const std::vector<std::string>& Lines() const { return lines_; }
    bool WriteFailed() const { return failed_; }

private:
    bool Keeps(std::string_view kind) const {
        if (!keep_) return false;
        if (keepKinds_.empty()) return true;
        for (const auto& k : keepKinds_)
            if (k == kind) return true;
        return false;
    }

    std::FILE* out_;
    bool keep_;
    std::vector<std::string> keepKinds_;
    bool failed_ = false;
    const Runtime* runtime_ = nullptr;
    std::vector<std::string> lines_;
    std::vector<const std::pair<std::string, TraceValue>*> sorted_;
};

}  // namespace vorla
