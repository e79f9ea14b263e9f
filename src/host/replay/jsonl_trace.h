#pragma once
// The trace as JSON lines. Keys come out in a fixed order (t, frame, kind, then the event's
// fields sorted by name) and times rounded to microseconds, so that two runs with the same
// inputs give the same bytes.
#include <cstdint>
#include <cstdio>
#include <memory>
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
                        std::vector<std::string> keepKinds = {});
    ~JsonlTrace() override;
    JsonlTrace(JsonlTrace&&) noexcept;
    JsonlTrace& operator=(JsonlTrace&&) noexcept;
    // Lines carry the run's clock and frame (Runtime::HostTime), which keep going while
    // the game waits.
    void Bind(const Runtime* runtime) { runtime_ = runtime; }
    void Emit(std::string_view kind, const TraceFields& fields) override;
    bool Wants(std::string_view kind) const override {
        if (Notices(kind)) ++noticed_;
        return out_ != nullptr || Keeps(kind);
    }
    // Counts the lines of these kinds that callers were about to write, kept or not: a
    // benchmark tells the frames that wrote a preference or logged an event from the others
    // without the cost of keeping their lines.
    void NoticeKinds(std::vector<std::string> kinds) { noticeKinds_ = std::move(kinds); }
    uint64_t Noticed() const { return noticed_; }

    const std::vector<std::string>& Lines() const { return lines_; }
    // Drops the kept lines for a reader that has read them; their memory goes to the next
    // lines, so a reader that forgets what it read keeps a long run from allocating.
    void ForgetLines();
    bool WriteFailed() const { return failed_; }

private:
    void AppendValue(std::string& line, const TraceValue& value);
    bool Notices(std::string_view kind) const {
        for (const auto& k : noticeKinds_)
            if (k == kind) return true;
        return false;
    }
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
    std::vector<std::string> noticeKinds_;
    mutable uint64_t noticed_ = 0;
    bool failed_ = false;
    const Runtime* runtime_ = nullptr;
    std::vector<std::string> lines_;
    std::vector<std::string> spare_;  // forgotten lines, cleared, for the next ones
    std::string written_;             // a line only written, never kept
    std::vector<const std::pair<std::string, TraceValue>*> sorted_;
    struct Numbers;
    std::unique_ptr<Numbers> numbers_;
};

}  // namespace vorla
