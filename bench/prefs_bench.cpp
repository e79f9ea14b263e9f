// The preference store's costs as the game meets them: a read, served from memory, and the
// commit at the end of a frame that wrote ten values.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/prefs.h"
#include "host/prefs/pref_store.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;

// A store on disk in the temporary directory ($TMPDIR), holding what a player who has
// played a while would have: a few hundred keys.
struct BenchStore {
    BenchStore() {
        dir = fs::temp_directory_path() / ("vorla-prefs-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        opened = PrefStore::Open(PrefStoreFile(dir), PrefStore::Mode::Game, 0);
        for (int i = 1; i <= 300; ++i)
            opened.store->SetInt("VideoWatched_Body_" + std::to_string(i), i);
        opened.store->SetInt("GoldValue", 1200);
        (void)opened.store->Commit();
    }
    ~BenchStore() {
        opened.store.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    PrefStore::Opened opened;
};

void BM_PrefRead(benchmark::State& state) {
    BenchStore bench;
    // Through the interface the game holds.
    const Prefs& prefs = *bench.opened.store;
    for (auto _ : state)
        benchmark::DoNotOptimize(prefs.GetInt("GoldValue", 0));
}
BENCHMARK(BM_PrefRead);

void BM_FrameOfTenWritesCommitted(benchmark::State& state) {
    BenchStore bench;
    PrefStore& store = *bench.opened.store;
    const std::string keys[] = {
        "Level",    "GoldValue",     "BoxKey",         "AdsBoxAvaiable", "AdsSpinAvaiable",
        "FreeSpin", "UsingSkin_Hat", "UsingSkin_Body", "WinCount",       "IsUnlockSkin_Hat_3"};
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (const auto& key : keys)
            store.SetInt(key, frame);
        if (auto error = store.Commit()) {
            state.SkipWithError(error->c_str());
            break;
        }
    }
}
// Repeated, for the median across runs.
BENCHMARK(BM_FrameOfTenWritesCommitted)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace vorla
