// The `vorla` program as a user meets it: exit codes, one-line errors, the trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "support/program_test.h"

namespace vorla::testing {
namespace {

namespace fs = std::filesystem;
using Result = ProgramResult;

// Runs the built program as a child process and judges it only by its exit status, its stdout and
// stderr, and the files it leaves behind. The tests fix a split in the status codes: 2 for a
// command line that is refused, 1 for a well-formed command that then fails, 0 for success.
// Traces, recordings and scripts live in the test's own directory, which also holds the data
// directory that successive runs within one test share. Repeatability is checked by running the
// program twice and comparing whole trace files as text.
class CliTest : public ProgramTest {
protected:
    // Every run gets the test's own data directory.
    Result Run(const std::string& args) {
        // The option goes in front of the arguments, so when they begin with a verb such as shot
        // it stands as a top-level option before that verb.
        return RunProgram("--data-dir " + Quoted(dir_ / "data") + " " + args);
    }
};

TEST_F(CliTest, HeadlessRunPrintsTheStartUpSceneFlow) {
    Result r = Run("--headless --seconds 3 --trace -");
    ASSERT_EQ(r.status, 0) << r.err;
    // Searching backwards from position 0 can match only at position 0, so this is a prefix test:
    // the run line must be the very first thing on stdout.
    EXPECT_EQ(r.out.rfind("{\"t\":0.0,\"frame\":0,\"kind\":\"run\"", 0), 0u) << r.out;
    EXPECT_NE(
        r.out.find(
            "\"kind\":\"scene_load\",\"async\":false,\"mode\":\"replace\",\"name\":\"Loading\""),
        std::string::npos)
        << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(CliTest, BadUsageIsOneLineAndStatusTwo) {
    // Besides malformed values, the list holds combinations: --seconds together with --frames, and
    // --seconds without --headless. A script or replay file that does not exist also counts as bad
    // usage, whereas a script that exists but holds a bad line ends with status 1.
    for (const char* args : {"--bogus", "--headless --dt 0", "--headless --seconds 1 --frames 2",
                             "--headless --date 2026-13-01", "--headless --date tomorrow",
                             "--headless --seed -4", "--headless --script /no/such/file",
                             "--seconds 3", "--headless --replay /no/such/file"}) {
        Result r = Run(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
        EXPECT_EQ(Lines(r.err), 1) << args << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("vorla: ", 0), 0u) << args << "\n" << r.err;
    }
}

TEST_F(CliTest, ShotRefusesBadFlagsInOneLineAndWritesAPngOfTheAskedSize) {
    for (const char* args :
         {"shot --level 1", "shot --out x.png", "shot --level 0 --out x.png",
          "shot --level 1 --mode sideways --out x.png", "shot --level 1 --size 3x3 --out x.png",
          "shot --level 1 --size wide --out x.png", "shot --level 1 --at -2 --out x.png"}) {
        Result r = Run(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
        EXPECT_EQ(Lines(r.err), 1) << args << "\n" << r.err;
    }
    const fs::path png = dir_ / "shot.png";
    // Mesa's driver keeps blocks it frees only after the leak check has run, and a sanitizer
    // build's program would fail on them; the GL tests skip the leak check for the same reason.
    ::setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
    // Both shots run before any result is looked at, so the changed environment covers the two
    // child processes and is undone even when the test then skips or stops early.
    Result r = Run("shot --level 1 --at 1 --size 48x80 --out " + Quoted(png));
    Result bad = Run("shot --level 1 --at 1 --out " + Quoted(dir_ / "no" / "such" / "x.png"));
    ::unsetenv("LSAN_OPTIONS");
    // A machine that cannot create a graphics context skips the image checks instead of failing
    // them. This has to come before the status assertion, which would otherwise fail first.
    if (r.status != 0 && r.err.find("context") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(png, std::ios::binary);
    // The first 24 bytes of a PNG are the 8-byte signature, the header chunk's length and type (4
    // bytes each), then width at 16 and height at 20. Filling the string with zeros keeps the
    // later indexing in range and makes a missing or short file fail the comparisons.
    std::string head(24, '\0');
    in.read(head.data(), 24);
    EXPECT_EQ(head.substr(1, 3), "PNG");
    // Reads the low two bytes of a four-byte big-endian number, enough for sizes below 65536: a
    // width of 48 is stored as 0, 0, 0, 48, giving (0 << 8) | 48. The casts stop a byte of 128 or
    // more from turning negative where char is signed.
    auto be = [&](size_t at) {
        return (static_cast<unsigned char>(head[at + 2]) << 8) |
               static_cast<unsigned char>(head[at + 3]);
    };
    EXPECT_EQ(be(16), 48);
    EXPECT_EQ(be(20), 80);
    // The flags were fine and only the output folder is missing, so this is a failure with status
    // 1, not bad usage.
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(Lines(bad.err), 1) << bad.err;
}

TEST_F(CliTest, HelpAndVersionSucceed) {
    Result help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    Result version = Run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("vorla ", 0), 0u);
}

TEST_F(CliTest, WithoutADisplayTheWindowedGameSuggestsHeadless) {
    Result r = Run("");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos);
}

TEST_F(CliTest, BadScriptNamesFileAndLine) {
    fs::path script =
        Write("bad.jsonl", "{\"t\": 0, \"kind\": \"quit\"}\n\n{\"t\": 1, \"kind\": \"jump\"}\n");
    Result r = Run("--headless --script '" + script.string() + "'");
    EXPECT_EQ(r.status, 1);
    // The whole message is compared, so adding, renaming or reordering an event kind means
    // changing this list too.
    EXPECT_EQ(r.err, script.string() +
                         ":3: unknown kind \"jump\" (tap, stick, key, nav, ad, pause, call, quit, "
                         "pointer_down, pointer_move, pointer_up, text, resize, gamepad_added, "
                         "gamepad_removed, key_down, key_up, wheel, run, prefs, controls, "
                         "frame, end)\n");
}

TEST_F(CliTest, BadContentFileStopsBeforeAnythingRuns) {
    Write("assets/settings.json", R"({"startScene": "Loading"})");
    fs::path scene = Write("assets/scenes/Loading.json",
                           R"({"objects": [{"name": "L", "components": [{"type": "Nope"}]}]})");
    // Sending the trace to stdout is what gives the empty-output check below its force: not even
    // the opening run line may appear.
    Result r = Run("--headless --trace - --assets '" + (dir_ / "assets").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, scene.string() +
                         ": objects[0].components[0].type: unknown component type \"Nope\"\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(CliTest, ScriptQuitEndsTheRunAndTheSameInputsGiveTheSameBytes) {
    fs::path script = Write("run.jsonl",
                            "{\"t\": 0.5, \"kind\": \"key\", \"key\": \"Space\"}\n"
                            "{\"t\": 1, \"kind\": \"stick\", \"x\": 0.5, \"y\": -1}\n"
                            "{\"t\": 1.5, \"kind\": \"pause\", \"paused\": true}\n"
                            "{\"t\": 2, \"kind\": \"quit\"}\n");
    // Neither --seconds nor --frames is given, so the script's quit is what ends the run. Seed and
    // date are fixed because both runs must receive identical inputs.
    std::string args = "--headless --seed 9 --date 2026-03-04 --script '" + script.string() + "'";
    // Each run starts from the same (empty) progress: the starting store is an input too.
    Result a = Run(args + " --trace '" + (dir_ / "a.jsonl").string() + "'");
    fs::remove_all(dir_ / "data");
    Result b = Run(args + " --trace '" + (dir_ / "b.jsonl").string() + "'");
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    std::string ta = Slurp(dir_ / "a.jsonl");
    EXPECT_EQ(ta, Slurp(dir_ / "b.jsonl"));
    EXPECT_NE(ta.find("\"date\":\"2026-03-04\""), std::string::npos);
    // The pause at 1.5 is never lifted, so this also shows that script time goes on to 2.0 while
    // the game is paused.
    EXPECT_NE(ta.find("{\"t\":2.0,\"frame\":121,\"kind\":\"quit\"}"), std::string::npos) << ta;
    EXPECT_NE(ta.find("\"kind\":\"app_pause\",\"paused\":true"), std::string::npos);
}

TEST_F(CliTest, TopLevelOptionsAVerbDoesNotUseAreRefusedAlike) {
    for (const auto& [args, option, verb] :
         {std::tuple{"--seed 5 sim --map 1", "--seed", "sim"},
          std::tuple{"--data-dir /tmp sim --map 1", "--data-dir", "sim"},
          std::tuple{"--headless prefs list", "--headless", "prefs"},
          std::tuple{"--seed 5 maps check", "--seed", "maps"}}) {
        // Calls the program directly because Run would add --data-dir, itself one of the options
        // refused here, and the message names a single option.
        Result r = RunProgram(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.err, std::string("vorla: ") + option + " does not go with " + verb +
                             " (see vorla " + verb + " --help)\n")
            << args;
    }
}

TEST_F(CliTest, ARecordedMatchReplaysToTheSameTraceAndACutRecordingIsRefused) {
    fs::path script = Write("match.jsonl",
                            "{\"t\": 2.5, \"kind\": \"call\", \"target\": "
                            "\"GameManager.OnTapToStartLevel\"}\n"
                            "{\"t\": 4, \"kind\": \"stick\", \"x\": 0.5, \"y\": 1}\n"
                            "{\"t\": 6, \"kind\": \"pointer_down\", \"x\": 100, \"y\": 100}\n"
                            "{\"t\": 6.5, \"kind\": \"pointer_move\", \"x\": 10, \"y\": 150}\n");
    const fs::path rec = dir_ / "rec.jsonl";
    Result a = Run("--headless --seconds 20 --seed 4 --date 2026-05-06 --script " + Quoted(script) +
                   " --record " + Quoted(rec) + " --trace " + Quoted(dir_ / "a.jsonl"));
    ASSERT_EQ(a.status, 0) << a.err;
    // No seed, date, length or script is repeated here; the recording has to supply them for the
    // traces to agree.
    Result b = Run("--headless --replay " + Quoted(rec) + " --trace " + Quoted(dir_ / "b.jsonl"));
    ASSERT_EQ(b.status, 0) << b.err;
    const std::string trace = Slurp(dir_ / "a.jsonl");
    EXPECT_EQ(trace, Slurp(dir_ / "b.jsonl"));
    // Guards against a hollow pass: two equal traces would prove little if the scripted call had
    // never started a match.
    EXPECT_NE(trace.find("\"kind\":\"match\""), std::string::npos) << trace;

    std::string text = Slurp(rec);
    // Finds the start of the last record and drops everything from there, leaving whole lines with
    // only the closing one gone.
    text.erase(text.rfind("{\"t\""));
    fs::path cut = Write("cut.jsonl", text);
    Result c = Run("--headless --replay " + Quoted(cut));
    EXPECT_EQ(c.status, 1);
    // The expected line number is the count of lines left after the cut, so the error points at
    // the last line present.
    EXPECT_EQ(c.err, cut.string() + ":" + std::to_string(Lines(text)) +
                         ": the recording stops here without its \"end\" line (cut short?)\n");
    Result d = Run("--headless --replay " + Quoted(rec) + " --seed 3");
    EXPECT_EQ(d.status, 2);
    EXPECT_EQ(d.err, "vorla: --replay takes seed from the recording\n");
}

TEST_F(CliTest, UnwritableTraceIsAFailure) {
    Result r = Run("--headless --seconds 1 --trace /no/such/dir/trace.jsonl");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
}

}  // namespace
}  // namespace vorla::testing
