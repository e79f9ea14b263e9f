// Whole matches with the autopilot on a mid-curve map, start-up and loading screen included,
// so the figure is what `vorla sim` pays per match. `realtime_x` is game time over wall time.
#include <benchmark/benchmark.h>

#include <string>

#include "app/game_components.h"
#include "host/platform/app.h"
#include "host/platform/sim_command.h"

namespace vorla {
namespace {

void PlayMatches(benchmark::State& state, const std::string& mode) {
    RunConfig base;
    base.assetsDir = DefaultAssetsDir();
    const int map = static_cast<int>(state.range(0));
    double gameSeconds = 0;
    uint64_t seed = 0;
    for (auto _ : state) {
        SimMatch match;
        std::string error;
        if (!PlaySimMatch(base, RegisterGameComponents, map, mode, seed++, &match, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        gameSeconds += match.seconds;
    }
    state.counters["realtime_x"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}

void BM_SeekMatch(benchmark::State& state) {
    PlayMatches(state, "seek");
}
void BM_HideMatch(benchmark::State& state) {
    PlayMatches(state, "hide");
}
BENCHMARK(BM_SeekMatch)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HideMatch)->Arg(14)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorla
