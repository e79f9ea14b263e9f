#pragma once
// Stand-ins the benchmarks share: a trace that keeps nothing and a clock that never moves,
// so a benchmark measures the frame and the services, not the trace writer.
#include "core/clock.h"
#include "core/trace.h"

namespace vorla::bench {

class NullTrace final : public Trace {
public:
    void Emit(std::string_view, nlohmann::json) override {}
};

class FixedClock final : public Clock {
public:
    Date LocalDate() const override { return {}; }
    double NowSeconds() const override { return 0; }
};

}  // namespace vorla::bench
