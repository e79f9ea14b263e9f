// The sound bank's start-up cost: every effect and song of the game's assets rendered and
// levelled, as a window does before its first frame. The goal is under 200 ms on 8 threads.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "host/audio/sound_bank.h"

namespace vorla {
namespace {

void BM_RenderSoundBank(benchmark::State& state) {
    SoundBank bank;
    if (auto error = bank.Load(VORLA_ASSETS_DIR)) {
        state.SkipWithError(error->Line().c_str());
        return;
    }
    size_t samples = 0;
    for (auto _ : state) {
        auto clips = bank.RenderAll(static_cast<int>(state.range(0)));
        samples = 0;
        for (const auto& c : clips)
            samples += c.size();
        benchmark::DoNotOptimize(clips.data());
    }
    state.counters["seconds_of_audio"] = static_cast<double>(samples) / 44100.0;
}
BENCHMARK(BM_RenderSoundBank)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorla
