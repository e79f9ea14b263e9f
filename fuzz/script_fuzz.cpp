// Headless scripts: any text is a list of inputs in time order or one error line.
#include <cmath>
#include <cstdlib>

#include "fuzz_support.h"
#include "host/replay/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<vorla::ScriptEvent> events;
    if (!vorla::ParseScript("fuzz.jsonl", vorla::fuzz::Text(data, size), events)) {
        double last = 0;
        for (const auto& e : events) {
            // A run waits for every `t`: one that is not finite or goes back would hang it.
            if (!std::isfinite(e.t) || e.t < last) std::abort();
            last = e.t;
        }
    }
    return 0;
}
