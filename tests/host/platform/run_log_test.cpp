// A window run keeps its log lines on disk for the last five runs, each log opening with the
// line that names its run; headless runs leave no log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/input.h"
#include "host/platform/app.h"
#include "host/scene/runtime.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;

// Plays short runs of a game with an empty scene and reads back the log files they leave in the
// data directory. A run's seed is also written into its lines, so a file's content tells which run
// made it. Runs within one test share the directory, which is what lets older logs be moved along
// from run to run.
class RunLog : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // directories.
        dir_ = fs::temp_directory_path() /
               ("vorla-runlog-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "assets/scenes");
        std::ofstream(dir_ / "assets/settings.json") << R"({"startScene": "S"})";
        std::ofstream(dir_ / "assets/scenes/S.json") << R"({"objects": []})";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A window run through the test's stand-in for the window: no GL, no sound card.
    int Run(uint64_t seed, bool headless = false) {
        RunConfig config;
        config.headless = headless;
        config.seed = seed;
        config.dataDir = dir_ / "data";
        config.assetsDir = dir_ / "assets";
        if (headless) {
            config.frames = 3;
        } else {
            // This callback pushes no events, so the run gets no input from it.
            config.devices = [](int64_t, InputEvents&) {};
            config.frameTimes = {1.0 / 60, 1.0 / 60, 1.0 / 60};
        }
        // Logged before the first frame, so before the header can be told.
        config.drive = [seed](Runtime& rt, InputEvents&) {
            rt.Log("run " + std::to_string(seed) + " begins");
            rt.LogError("run " + std::to_string(seed) + " complains");
        };
        return RunGame(config, [](ComponentRegistry&) {});
    }
    // A file that cannot be opened gives an empty list, so a missing log fails the size check
    // instead of stopping the test here.
    std::vector<std::string> Lines(const std::string& name) const {
        std::ifstream in(dir_ / "data" / name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path dir_;
};

TEST_F(RunLog, KeepsTheLastFiveRunsEachHeadedByItsRun) {
    // Seven runs for five files: the logs of seeds 1 and 2 must be gone by the end.
    for (uint64_t seed = 1; seed <= 7; ++seed)
        ASSERT_EQ(Run(seed), 0);
    const char* files[] = {"vorla.log", "vorla.1.log", "vorla.2.log", "vorla.3.log", "vorla.4.log"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(files[i]);
        // The newest run is in vorla.log: i = 0 expects seed 7, and i = 4, vorla.4.log, expects
        // seed 3.
        const std::string seed = std::to_string(7 - i);
        const auto lines = Lines(files[i]);
        // Asserted, not just expected, because the lines are indexed below.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "vorla " VORLA_VERSION_TEXT ", seed " + seed +
                                ", no GL renderer, no audio device");
        EXPECT_EQ(lines[1], "run " + seed + " begins");
        EXPECT_EQ(lines[2], "error: run " + seed + " complains");
    }
    EXPECT_FALSE(fs::exists(dir_ / "data/vorla.5.log"));
}

TEST_F(RunLog, HeadlessRunsKeepNoLog) {
    ASSERT_EQ(Run(1, true), 0);
    EXPECT_FALSE(fs::exists(dir_ / "data/vorla.log"));
}

TEST_F(RunLog, ALogThatCannotBeWrittenLeavesTheGameRunning) {
    // A directory under the log's own name cannot be opened as a file for writing, whatever the
    // user's permissions.
    fs::create_directories(dir_ / "data/vorla.log");
    ASSERT_EQ(Run(1), 0);
    EXPECT_TRUE(fs::is_directory(dir_ / "data/vorla.log"));
    // What blocks the log must stay where it is and not be renamed as if it were an older log.
    EXPECT_FALSE(fs::exists(dir_ / "data/vorla.1.log"));
}

}  // namespace
}  // namespace vorla
