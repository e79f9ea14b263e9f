// `vorla prefs` and the game's store as a user meets them, through the real program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/prefs/pref_store.h"
#include "support/program_test.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using Result = testing::ProgramResult;
using testing::Lines;
using testing::Slurp;

// What the first launch on 2026-03-05 writes.
constexpr const char* kFirstLaunch =
    "AdsBoxAvaiable 3\nAdsSpinAvaiable 5\nDayOfMonth 5\nFreeSpin 0\nIsUnlockSkin_Body_1 1\n"
    "IsUnlockSkin_Vorla_1 1\n";

class PrefsCliTest : public testing::ProgramTest {
protected:
    void SetUp() override {
        // The base comes first because data_ is built from its dir_.
        ProgramTest::SetUp();
        data_ = dir_ / "data";
    }
    // `input` is a shell redirection or pipe for stdin; without one stdin is empty.
    Result Run(const std::string& args, const std::string& input = "</dev/null") {
        return RunProgram(args, input);
    }
    // The verb may carry its own arguments, such as "set Level 2". The single quotes keep a path
    // with spaces in one piece, since a shell reads the line.
    Result Prefs(const std::string& verb, const std::string& input = "</dev/null") {
        return Run("prefs " + verb + " --data-dir '" + data_.string() + "'", input);
    }
    Result Game() {
        // The fixed date makes the run repeatable: it gives DayOfMonth 5 and the time in the name
        // of a damaged store. The trace goes to standard output, where the first test looks for
        // it.
        return Run("--data-dir '" + data_.string() +
                   "' --headless --frames 3 --date 2026-03-05 --trace -");
    }
    std::string List() {
        Result r = Prefs("list");
        // An EXPECT rather than an ASSERT, since the function has to return a value; after a
        // failure the caller still compares the output.
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    fs::path data_;
};

TEST_F(PrefsCliTest, HeadlessRunThenListShowsTheKeysTheRunWrote) {
    Result game = Game();
    ASSERT_EQ(game.status, 0) << game.err;
    EXPECT_EQ(game.err, "");
    EXPECT_THAT(game.out, HasSubstr(R"("frame":1,"kind":"pref","key":"DayOfMonth","value":5})"));
    EXPECT_EQ(List(), kFirstLaunch);
}

TEST_F(PrefsCliTest, SetThenGetAndListGiveBackEveryKind) {
    struct Row {
        const char* key;
        const char* value;
    };
    const Row rows[] = {
        {"Level", "7"}, {"GoldValue", "-5"}, {"Volume", "0.5"}, {"Name", R"("Bo \"b\"")"}};
    for (const Row& row : rows) {
        // Single quotes pass the double quotes and backslashes of the Name row through the shell
        // untouched, so the program sees the same text that get must print.
        Result set = Prefs(std::string("set ") + row.key + " '" + row.value + "'");
        ASSERT_EQ(set.status, 0) << row.key << ": " << set.err;
        Result get = Prefs(std::string("get ") + row.key);
        EXPECT_EQ(get.status, 0) << get.err;
        EXPECT_EQ(get.out, std::string(row.value) + "\n");
    }
    // In key order, not in the order the rows were set.
    EXPECT_EQ(List(), "GoldValue -5\nLevel 7\nName \"Bo \\\"b\\\"\"\nVolume 0.5\n");
}

TEST_F(PrefsCliTest, GetOfAKeyNotStoredPrintsNothingAndFails) {
    ASSERT_EQ(Prefs("set Level 2").status, 0);
    Result r = Prefs("get GoldValue");
    // Status 1 is for a sound command that couldn't be fulfilled; bad usage gives 2, as the next
    // test shows.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Lines(r.err), 1) << r.err;
}

TEST_F(PrefsCliTest, BadUsageIsOneLineWithStatusTwoAndChangesNothing) {
    ASSERT_EQ(Prefs("set Level 2").status, 0);
    const std::string before = List();
    // 99999999999 is beyond a 32-bit int, whose largest value is 2147483647. The forms 2.5 and
    // "two" would suit Volume and Name above, but are refused for Level.
    for (const char* verb : {"", "bogus", "get", "set Level", "set Level 2 3",
                             "set Level notanumber", "set Level 99999999999", "set Level 2.5",
                             "set Level '\"two\"'", "list --headless", "reset --no"}) {
        Result r = Prefs(verb);
        EXPECT_EQ(r.status, 2) << verb << "\n" << r.err;
        EXPECT_EQ(Lines(r.err), 1) << verb << "\n" << r.err;
        EXPECT_THAT(r.err, StartsWith("vorla: ")) << verb;
    }
    // Game options in front of the subcommand are refused as well, even though both halves are
    // valid alone.
    Result r = Run("--headless --data-dir '" + data_.string() + "' prefs list");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_EQ(List(), before);
}

TEST_F(PrefsCliTest, ResetForgetsEverythingOnlyWhenConfirmed) {
    struct Row {
        const char* how;
        std::string verb;
        std::string input;
        int status;
        bool reset;
    };
    // An input ending in a pipe feeds the program's standard input; "echo |" sends a bare newline.
    // Only a yes, here with a capital, or the flag resets, and the other rows end with status 1.
    const Row rows[] = {
        {"no input", "reset", "</dev/null", 1, false},
        {"answered no", "reset", "echo n |", 1, false},
        {"an empty answer", "reset", "echo |", 1, false},
        {"answered yes", "reset", "echo Yes |", 0, true},
        {"--yes", "reset --yes", "</dev/null", 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        // Set anew for each row, because a row that resets leaves nothing for the next one to
        // lose.
        ASSERT_EQ(Prefs("set Level 4").status, 0);
        Result r = Prefs(row.verb, row.input);
        EXPECT_EQ(r.status, row.status) << r.err;
        EXPECT_EQ(Lines(r.err), row.status == 0 ? 0 : 1) << r.err;
        EXPECT_EQ(List(), row.reset ? "" : "Level 4\n");
    }
}

TEST_F(PrefsCliTest, DamagedStoreIsRefusedByListAndKeptAsideByTheGame) {
    const fs::path file = PrefStoreFile(data_);
    // The game is given a date without a time, so its clock stands at midnight in this name.
    const fs::path aside = data_ / "progress.damaged-2026-03-05T00-00-00.sqlite3";
    struct Row {
        const char* name;
        void (*make)(const fs::path&);
    };
    const Row rows[] = {
        {"garbage",
         [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(5000, '#'); }},
        {"truncated",
         [](const fs::path& f) {
             {
                 auto opened = PrefStore::Open(f, PrefStore::Mode::Game, 0);
                 for (int i = 0; i < 3000; ++i)
                     opened.store->SetInt("Key" + std::to_string(i), i);
             }
             fs::resize_file(f, fs::file_size(f) / 2 + 100);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the file kept aside by the row before. It would have the same name, and the store
        // never overwrites one, so the second row's would be called something else.
        fs::remove_all(data_);
        fs::create_directories(data_);
        row.make(file);
        const std::string bytes = Slurp(file);

        Result list = Prefs("list");
        // Refused with status 1, and the bytes below must be unchanged: only the game moves a
        // damaged store.
        EXPECT_EQ(list.status, 1);
        EXPECT_EQ(Lines(list.err), 1) << list.err;
        EXPECT_EQ(Slurp(file), bytes);

        Result game = Game();
        // Damage doesn't stop the game: it reports one line, goes on with a fresh store and ends
        // with status 0.
        EXPECT_EQ(game.status, 0) << game.err;
        EXPECT_EQ(game.err.rfind("error: progress store " + file.string() + " was damaged (", 0),
                  0u)
            << game.err;
        EXPECT_THAT(game.err, HasSubstr("kept it as " + aside.string()));
        EXPECT_EQ(Lines(game.err), 1) << game.err;
        EXPECT_EQ(Slurp(aside), bytes);
        // Exactly the keys of a first launch, so nothing from the damaged file, such as Key0, has
        // leaked into the new store.
        EXPECT_EQ(List(), kFirstLaunch);
    }
}

TEST_F(PrefsCliTest, EveryVerbHasHelp) {
    for (const char* verb : {"prefs", "prefs list", "prefs get", "prefs set", "prefs reset"}) {
        // Goes through Run and not Prefs, so help has to work without a data directory being
        // given.
        Result r = Run(std::string(verb) + " --help");
        EXPECT_EQ(r.status, 0) << verb;
        EXPECT_THAT(r.out, HasSubstr(std::string("Usage: vorla ") + verb)) << verb;
        EXPECT_THAT(r.out, HasSubstr("--data-dir")) << verb;
        EXPECT_THAT(r.out, HasSubstr("Exit status")) << verb;
    }
}

}  // namespace
}  // namespace vorla
