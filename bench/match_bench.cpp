// Whole matches with the autopilot on a mid-curve map, as `vorla sim` plays them. The time
// reported is the CPU time of the match proper, from its start to its result; what the
// session costs before it (content, the map's navigation mesh, the loading screen) is the
// `session_ms` counter. `realtime_x` is match time over the match's CPU time, and
// `allocs_per_frame` the heap allocations of the match's frames on average, and
// `allocating_frames` the share of frames that allocated at all; `quiet_allocating` counts, per
// match, the frames that allocated though they wrote no preference and logged no event.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "allocation_counter.h"
#include "app/game_components.h"
#include "autopilot/match_pilot.h"
#include "host/cli/sim_command.h"
#include "host/platform/app.h"

namespace vorla {
namespace {

void PlayMatches(benchmark::State& state, const std::string& mode) {
    RunConfig base;
    base.assetsDir = DefaultAssetsDir();
    const int map = static_cast<int>(state.range(0));
    SimProbe probe;
    probe.allocations = &bench::Allocations;
    probe.frame = &bench::WatchFrame;
    double gameSeconds = 0;
    double matchSeconds = 0;
    double wholeSeconds = 0;
    long allocations = 0;
    int64_t frames = 0;
    int64_t allocatingFrames = 0;
    int64_t quietAllocatingFrames = 0;
    uint64_t seed = 0;
    for (auto _ : state) {
        SimMatch match;
        std::string error;
        auto begin = std::chrono::steady_clock::now();
        if (!PlaySimMatch(base, {RegisterGameComponents, MakeMatchPilot}, map, mode, seed++, &match,
                          &error, probe)) {
            state.SkipWithError(error.c_str());
            return;
        }
        wholeSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(match.cpuSeconds);
        gameSeconds += match.seconds;
        matchSeconds += match.cpuSeconds;
        allocations += match.allocations;
        frames += match.frames;
        allocatingFrames += match.allocatingFrames;
        quietAllocatingFrames += match.quietAllocatingFrames;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["realtime_x"] = matchSeconds > 0 ? gameSeconds / matchSeconds : 0;
    state.counters["game_s"] = gameSeconds / n;
    state.counters["session_ms"] = 1e3 * (wholeSeconds - matchSeconds) / n;
    state.counters["us_per_frame"] = frames > 0 ? 1e6 * matchSeconds / frames : 0;
    state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / frames : 0;
    state.counters["allocating_frames"] =
        frames > 0 ? static_cast<double>(allocatingFrames) / frames : 0;
    // Per match: frames that allocated though they wrote no preference and logged no event.
    state.counters["quiet_allocating"] =
        static_cast<double>(quietAllocatingFrames) / static_cast<double>(state.iterations());
}

void BM_SeekMatch(benchmark::State& state) {
    PlayMatches(state, "seek");
}
void BM_HideMatch(benchmark::State& state) {
    PlayMatches(state, "hide");
}
BENCHMARK(BM_SeekMatch)->Arg(12)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HideMatch)->Arg(14)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorla
