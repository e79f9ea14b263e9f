// The program given what a careless or hostile user gives it: numbers that are no numbers,
// files that never end or are no files, and text that would garble the error line. Every
// case is one line on stderr and a clear status, never a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/program_test.h"

namespace vorla::testing {
namespace {

class HostileInputCli : public ProgramTest {};

TEST_F(HostileInputCli, NumbersThatAreNoNumbersAreBadUsage) {
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--headless --dt NaN", "--dt: expected a number from 0.0001 to 1, got \"NaN\""},
        {"--headless --dt 1e999", "--dt: expected a number"},
        {"--headless --seconds NaN", "--seconds: expected a number above 0"},
        {"--headless --seconds inf", "--seconds: expected a number above 0"},
        {"--headless --seconds -1e999", "--seconds: expected a number above 0"},
        {"--headless --seconds 1e300", "--seconds: expected a number above 0"},
        {"--headless --frames 99999999999999999999", "--frames: expected a whole number"},
        {"--headless --frames -1", "--frames: expected a whole number"},
        {"--headless --frames 2.5", "--frames: expected a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // A frame count taken as its type's largest would run without end.
        auto r = RunProgram("--data-dir " + Quoted(dir_ / "data") + " " + c.args, "timeout 20");
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(HostileInputCli, WhatIsNoRegularFileOrTooBigIsRefusedWithoutReadingIt) {
    const std::string data = " --data-dir " + Quoted(dir_ / "data");
    const auto folder = dir_ / "folder.map";
    std::filesystem::create_directories(folder);
    const auto huge = dir_ / "huge.jsonl";
    {
        std::ofstream out(huge, std::ios::binary);
        const std::string blank(1 << 20, ' ');
        for (int i = 0; i < 9; ++i)
            out << blank;
    }
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"--headless --seconds 1 --script /dev/zero", 1, "/dev/zero: not a regular file"},
        {"--headless --seconds 1 --script " + Quoted(huge), 1,
         huge.string() + ": larger than 8 MB"},
        {"--headless --seconds 2 --remote-config /dev/zero", 0,
         "remote config /dev/zero: not a regular file"},
        {"maps check /dev/zero", 1, "/dev/zero: not a regular file"},
        {"maps check " + Quoted(folder), 1, folder.string() + ": is a directory, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const bool verb = c.args.rfind("maps", 0) == 0;
        // Put before the program, so that reading forever fails the case instead of hanging.
        auto r = RunProgram(verb ? c.args : c.args + data, "timeout 20");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST_F(HostileInputCli, ErrorLinesQuoteWhatTheyGotPrintably) {
    const std::string data = " --data-dir " + Quoted(dir_ / "data");
    // A key with an escape sequence in it, as a script line.
    const auto script = Write("ctl.jsonl", "{\"t\": 0, \"kind\": \"quit\", \"\\u001b[2J\": 1}\n");
    auto bad = RunProgram("--headless --seconds 1 --script " + Quoted(script) + data);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find(R"(unknown field "\x1b[2J")"), std::string::npos) << bad.err;
    EXPECT_EQ(Lines(bad.err), 1) << bad.err;

    auto date = RunProgram("--headless --date \"$(printf '2026\\n01-01')\"" + data);
    EXPECT_EQ(date.status, 2);
    EXPECT_NE(date.err.find(R"(got "2026\n01-01")"), std::string::npos) << date.err;
    EXPECT_EQ(Lines(date.err), 1) << date.err;

    auto seed = RunProgram("--headless --seed " + std::string(500, '7') + "x" + data);
    EXPECT_EQ(seed.status, 2);
    EXPECT_NE(seed.err.find("... (501 bytes)"), std::string::npos) << seed.err;
    EXPECT_LT(seed.err.size(), 200u) << seed.err;
}

}  // namespace
}  // namespace vorla::testing
