#pragma once
// Stand-ins the benchmarks share: a trace that keeps nothing and a clock that never moves,
// so a benchmark measures the frame and the services, not the trace writer, and a runtime
// over one empty scene built on them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/trace.h"
#include "host/input/input_state.h"
#include "host/scene/content.h"
#include "host/scene/runtime.h"

namespace vorla::bench {

class NullTrace final : public Trace {
public:
    void Emit(std::string_view, const TraceFields&) override {}
};

class FixedClock final : public Clock {
public:
    Date LocalDate() const override { return {}; }
    double NowSeconds() const override { return 0; }
};

// Services go into `rt` before it is started.
struct EmptyRuntime {
    ComponentRegistry registry;
    ContentLibrary content{registry};
    NullTrace trace;
    FixedClock clock;
    InputState input;
    std::unique_ptr<Runtime> rt;

    explicit EmptyRuntime(std::vector<std::string> layers = {}) {
        (void)content.AddScene("Bench", "bench.json", R"({"objects": []})");
        content.MutableSettings().startScene = "Bench";
        if (!layers.empty()) content.MutableSettings().layers = std::move(layers);
        rt = std::make_unique<Runtime>(content, trace, clock, input, RuntimeOptions{});
    }
};

}  // namespace vorla::bench
