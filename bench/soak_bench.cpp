// One headless session playing matches back to back, as a player who never closes the game:
// each round starts the level's match, lets it run out and goes back to the loading scene.
// A session must not slow down or grow with the rounds it has played. `last_vs_first` is the
// CPU cost of the last thousand frames over that of the same thousand frames of the round
// after the first (goal: within 1.10); `objects_spread` is how much the count of live scene
// objects at the same moment of every round but the first varies (goal: 0).
// `last_round_vs_second` compares whole rounds, for a machine too busy for a thousand frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_components.h"
#include "core/callables.h"
#include "host/platform/app.h"
#include "host/scene/runtime.h"

namespace vorla {
namespace {

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// A round: the main scene and Map 1 are up by `kStart`, the match (45 s and its countdown)
// is lost on time with nobody steering, and `kLeave` goes back to the loading scene.
constexpr double kRound = 62.5;
constexpr double kStart = 5;
constexpr double kLeave = 60;
constexpr int kWindow = 1000;

void BM_Soak(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("vorla-soak-" + std::to_string(::getpid()));
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        RunConfig config;
        config.headless = true;
        config.seconds = seconds;
        config.seed = 0;
        config.date = Date{2026, 3, 5};
        config.dataDir = data;
        config.assetsDir = DefaultAssetsDir();
        std::vector<double> frameCost;  // CPU seconds from one frame's input phase to the next
        std::vector<size_t> objects;    // live objects just before each round's match
        double last = -1;
        int round = -1;
        bool started = false;
        bool left = false;
        config.drive = [&](Runtime& session, InputEvents&) {
            session.hooks.Add(FramePhase::Input, [&, rt = &session] {
                const double now = ThreadSeconds();
                if (last >= 0) frameCost.push_back(now - last);
                last = now;
                const int r = static_cast<int>(std::floor(rt->Time() / kRound));
                const double phase = rt->Time() - r * kRound;
                if (r != round) {
                    round = r;
                    started = left = false;
                }
                if (!started && phase >= kStart) {
                    started = true;
                    objects.push_back(rt->ObjectCount());
                    Callables::Global().Call("LevelControl.OnDefaultMode");
                }
                if (!left && phase >= kLeave) {
                    left = true;
                    Callables::Global().Call("GameManager.OnLoadMainScene");
                }
            });
        };
        if (RunGame(config, RegisterGameComponents) != 0) {
            state.SkipWithError("the session stopped with an error");
            break;
        }
        const size_t perRound = static_cast<size_t>(std::lround(kRound / config.dt));
        const size_t frames = frameCost.size();
        if (objects.size() < 3 || frames < perRound + 2 * kWindow) {
            state.SkipWithError("too short for two rounds after the first");
            break;
        }
        // The same moment of its round as the session's last thousand frames.
        const size_t lastBegin = frames - kWindow;
        const size_t firstBegin = perRound + lastBegin % perRound;
        auto sum = [&](size_t begin) {
            double s = 0;
            for (size_t i = begin; i < begin + kWindow && i < frames; ++i)
                s += frameCost[i];
            return s;
        };
        const double first = sum(firstBegin);
        const double lastCost = sum(lastBegin);
        // Whole rounds, which a busy machine disturbs less than a thousand frames.
        auto roundCost = [&](size_t r) {
            double t = 0;
            for (size_t i = r * perRound; i < (r + 1) * perRound; ++i)
                t += frameCost[i];
            return t;
        };
        const double secondRound = roundCost(1);
        const double lastRound = roundCost(frames / perRound - 1);
        state.counters["last_round_vs_second"] = secondRound > 0 ? lastRound / secondRound : 0;
        const auto [lo, hi] = std::minmax_element(objects.begin() + 1, objects.end());
        state.counters["rounds"] = static_cast<double>(objects.size());
        state.counters["first_us_per_frame"] = 1e6 * first / kWindow;
        state.counters["last_us_per_frame"] = 1e6 * lastCost / kWindow;
        state.counters["last_vs_first"] = first > 0 ? lastCost / first : 0;
        state.counters["objects"] = static_cast<double>(*hi);
        state.counters["objects_spread"] = static_cast<double>(*hi - *lo);
    }
    std::filesystem::remove_all(data);
}
// The short run keeps the benchmark itself working in the quick run of every test pass.
BENCHMARK(BM_Soak)->Arg(250)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vorla
