// A number beyond a double in any JSON the program reads is one error line naming the file and
// the place, never an abort: the library refuses such numbers with an exception of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/program_test.h"

namespace vorla {
namespace {

// Each test starts the program as a separate process and judges it only by its exit status and
// error text, so an uncaught exception in a reader shows as a failed expectation and does not end
// the test run.
class HugeNumberProgram : public testing::ProgramTest {
protected:
    // A copy of the shipped content with one text of one file replaced.
    std::filesystem::path AssetsWith(const std::string& file, const std::string& from,
                                     const std::string& to) {
        // The copy throws when a target file already exists, so a caller must remove the tree
        // before asking for another one, as the loop below does after each case.
        const std::filesystem::path assets = dir_ / "assets";
        std::filesystem::copy(VORLA_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
        const std::filesystem::path target = assets / file;
        std::string text = testing::Slurp(target);
        // Only the first match is replaced. A pattern that includes the quotes, such as "Loading",
        // turns a whole string value into a bare number.
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << file << " no longer holds " << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the program is started.
        std::ofstream(target, std::ios::binary | std::ios::trunc) << text;
        return assets;
    }
};

TEST_F(HugeNumberProgram, EveryContentReaderNamesFileAndPlace) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
    };
    // The largest double is about 1.8e308, so 1e309 is just past it and 1e999 far past it, with
    // either sign. Some cases put the number where a string or a boolean stood: the range error is
    // still the one expected, not a complaint about the type.
    const Case cases[] = {
        {"settings.json", R"("Loading")", "1e999"},
        {"scenes/Loading.json", "2.0", "1e999"},
        {"templates/BloodExplosion.json", R"("Effect")", "-1e999"},
        {"pools.json", "4", "1e309"},
        {"animators/Hider.json", "1.2", "1e999"},
        {"skeletons/chest.json", "2.4", "1e999"},
        {"sdk.json", "0.5", "1e309"},
        {"remote_config.json", "true", "-1e999"},
        {"sounds/Attack.json", "0.1", "-1e999"},
        {"songs/GameMusic1.json", "124", "1e309"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto assets = AssetsWith(c.file, c.from, c.to);
        auto run = RunProgram("--headless --seconds 3 --date 2026-03-05 --data-dir " +
                              Quoted(dir_ / "data") + " --assets " + Quoted(assets));
        EXPECT_NE(run.status, -1) << "killed by a signal";
        EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(std::string("invalid JSON: number out of range: ") + c.to),
                  std::string::npos)
            << run.err;
        // Exactly one line also rules out a second message from a caller that reports the same
        // failure again.
        EXPECT_EQ(testing::Lines(run.err), 1) << run.err;
        std::filesystem::remove_all(assets);
    }
}

TEST_F(HugeNumberProgram, AScriptNamesFileAndLine) {
    // The first line is valid, so the 2 expected in the message shows that lines are counted and
    // not just the file named.
    const auto script = Write("huge.jsonl",
                              "{\"t\": 0, \"kind\": \"pause\"}\n"
                              "{\"t\": 1e999, \"kind\": \"quit\"}\n");
    auto run = RunProgram("--headless --seconds 1 --data-dir " + Quoted(dir_ / "data") +
                          " --script " + Quoted(script));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(script.string() + ":2: invalid JSON: number out of range"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(testing::Lines(run.err), 1) << run.err;
}

}  // namespace
}  // namespace vorla
