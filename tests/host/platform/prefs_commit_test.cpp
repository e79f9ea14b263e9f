// The frame's preference writes go to disk together at the frame's end, whatever the frame's
// inputs were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/callables.h"
#include "core/input.h"
#include "host/platform/app.h"
#include "host/prefs/pref_store.h"
#include "host/scene/runtime.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;

class PrefsCommit : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vorla-commit-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "assets/scenes");
        std::ofstream(dir_ / "assets/settings.json") << R"({"startScene": "S"})";
        std::ofstream(dir_ / "assets/scenes/S.json") << R"({"objects": []})";
        // A write, then whether the frame's writes are still waiting for the frame's end.
        Callables::Global().Register("Probe.Write", [this] {
            store_ = dynamic_cast<PrefStore*>(rt_->Installed<Prefs>());
            store_->SetInt("Probe", ++writes_);
            return true;
        });
        Callables::Global().Register("Probe.Pending", [this] {
            pending_.push_back(store_ != nullptr && store_->HasPending());
            return true;
        });
    }
    void TearDown() override {
        // The table outlives this fixture: leave nothing behind that points into it.
        for (const char* name : {"Probe.Write", "Probe.Pending"})
            Callables::Global().Register(name, [] { return false; });
        fs::remove_all(dir_);
    }

    int Run(const std::string& script, int frames, std::function<void(Prefs&)> inMemory = {}) {
        std::ofstream(dir_ / "script.jsonl") << script;
        RunConfig config;
        config.progressInMemory = std::move(inMemory);
        config.headless = true;
        config.frames = frames;
        config.dataDir = dir_ / "data";
        config.assetsDir = dir_ / "assets";
        config.scriptFile = (dir_ / "script.jsonl").string();
        config.drive = [this](Runtime& rt, InputEvents&) { rt_ = &rt; };
        return RunGame(config, [](ComponentRegistry&) {});
    }
    int OnDisk() const {
        auto opened = PrefStore::Open(PrefStoreFile(dir_ / "data"), PrefStore::Mode::Read, 0);
        return opened.store ? opened.store->GetInt("Probe", 0) : -1;
    }

    fs::path dir_;
    Runtime* rt_ = nullptr;
    PrefStore* store_ = nullptr;
    int writes_ = 0;
    std::vector<bool> pending_;
};

TEST_F(PrefsCommit, PauseAndQuitWaitForTheFramesEnd) {
    const std::string inputs = R"({"t": 0.5, "kind": "call", "target": "Probe.Write"}
{"t": 0.5, "kind": "pause"}
{"t": 0.5, "kind": "call", "target": "Probe.Pending"}
{"t": 0.6, "kind": "call", "target": "Probe.Pending"}
{"t": 0.7, "kind": "call", "target": "Probe.Write"}
{"t": 0.7, "kind": "quit"}
{"t": 0.7, "kind": "call", "target": "Probe.Pending"}
)";
    ASSERT_EQ(Run(inputs, 120), 0);
    EXPECT_EQ(pending_, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(OnDisk(), 2);
}

// A throwaway run's progress starts from what it was handed, takes the frames' writes, and
// never makes a store in the data directory, which the run still uses for its log and events.
TEST_F(PrefsCommit, ProgressInMemoryStartsFromItsValuesAndLeavesNoStore) {
    std::vector<int> seen;
    Callables::Global().Register("Probe.Read", [this, &seen] {
        seen.push_back(rt_->Installed<Prefs>()->GetInt("Probe", -1));
        return true;
    });
    const std::string inputs = R"({"t": 0.1, "kind": "call", "target": "Probe.Read"}
{"t": 0.5, "kind": "call", "target": "Probe.Write"}
{"t": 0.6, "kind": "call", "target": "Probe.Pending"}
{"t": 0.6, "kind": "call", "target": "Probe.Read"}
)";
    const int status = Run(inputs, 60, [](Prefs& prefs) { prefs.SetInt("Probe", 41); });
    Callables::Global().Register("Probe.Read", [] { return false; });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(seen, (std::vector<int>{41, 1}));
    EXPECT_EQ(pending_, std::vector<bool>{false});
    EXPECT_TRUE(fs::is_directory(dir_ / "data"));
    EXPECT_FALSE(fs::exists(PrefStoreFile(dir_ / "data")));
}

}  // namespace
}  // namespace vorla
