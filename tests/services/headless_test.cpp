// The `vorla` program with the ad and analytics controllers in its start scene: what a
// headless run shows of the ad services under each --ads choice.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/sdk/sdk_settings.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A file that cannot be opened reads as an empty string, so a run that wrote no trace and one that
// wrote an empty trace look the same.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each line must be a complete JSON value; parse throws on a blank or cut-off line, which fails
// the test. The newline ending the last line adds no extra entry.
std::vector<json> JsonLines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(json::parse(l));
    return out;
}

struct Result {
    // Stays -1 when the program did not exit normally, for example when a signal ended it, so it
    // cannot be mistaken for an exit code.
    int status = -1;
    std::string trace;
    std::string err;
};

class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name give each test its own folder, so tests running side by
        // side in separate processes do not overwrite each other's files.
        dir_ = fs::temp_directory_path() /
               ("vorla-headless-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "assets/scenes");
        std::ofstream(dir_ / "assets/settings.json") << R"({"startScene": "Loading"})";
        std::ofstream(dir_ / "assets/scenes/Loading.json") << R"({"objects": [
            {"name": "AnalyticsManager", "components": [{"type": "AnalyticsManager"}]},
            {"name": "AdsController", "components": [{"type": "AdsController"}]}]})";
        // The settings are copied, not linked, so a test can overwrite them in its own folder
        // without touching the real assets.
        fs::copy_file(fs::path(VORLA_ASSETS_DIR) / "sdk.json", dir_ / "assets/sdk.json");
        fs::copy_file(fs::path(VORLA_ASSETS_DIR) / "remote_config.json",
                      dir_ / "assets/remote_config.json");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program to its end and collects exit status, trace and error output. The name picks
    // the trace, error file and data folder, so two runs in one test need different names to stay
    // independent.
    Result Run(const std::string& args, const std::string& name = "run") {
        fs::path trace = dir_ / (name + ".jsonl");
        fs::path err = dir_ / (name + ".err");
        // The command goes through the shell. The paths built here are quoted, but args is
        // inserted as it is, so callers quote any paths they put in it. The fixed date keeps
        // repeated runs comparable.
        std::string cmd = std::string(VORLA_BINARY) + " --headless --date 2026-01-01 --data-dir '" +
                          (dir_ / name).string() + "' --assets '" + (dir_ / "assets").string() +
                          "' --trace '" + trace.string() + "' " + args + " 2>'" + err.string() +
                          "'";
        int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(trace), Slurp(err)};
    }
    static std::vector<json> Of(const std::string& trace, const std::string& kind,
                                const json& match) {
        std::vector<json> out;
        for (auto& j : JsonLines(trace)) {
            bool all = j["kind"] == kind;
            // Keeps a line only if every wanted field is equal. A field the line lacks reads as
            // JSON null and so does not match a wanted string or number.
            for (const auto& [k, v] : match.items())
                all = all && j.value(k, json()) == v;
            if (all) out.push_back(j);
        }
        return out;
    }

    fs::path dir_;
};

TEST_F(Headless, WithNoAdsTheLoadBackOffShowsInTheTraceAndRunsRepeat) {
    Result a = Run("--seconds 20 --ads none", "a");
    ASSERT_EQ(a.status, 0) << a.err;
    auto loads = Of(a.trace, "ad_request", {{"action", "load"}, {"unit", "interstitial"}});
    auto fails = Of(a.trace, "ad_outcome", {{"event", "load_failed"}, {"unit", "interstitial"}});
    // The loop below pairs failure i with load i + 1 and reaches index 3, so four loads are
    // needed. The three waits, 2 + 4 + 8 = 14 s, fit into the 20 s run.
    ASSERT_GE(loads.size(), 4u) << a.trace;
    ASSERT_GE(fails.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        double delay = loads[i + 1]["t"].get<double>() - fails[i]["t"].get<double>();
        // The delay runs from the failure to the next load, not from load to load: 2 s for i = 0,
        // 4 s for i = 1 and 8 s for i = 2.
        EXPECT_NEAR(delay, std::pow(2.0, static_cast<double>(i + 1)), 1e-6) << i;
    }
    EXPECT_EQ(fails[0]["error"], "No fill");

    // The same arguments under another name must give the same bytes, so neither the wall clock
    // nor the run's folder may find its way into the trace or the events.
    Result b = Run("--seconds 20 --ads none", "b");
    EXPECT_EQ(a.trace, b.trace);
    EXPECT_EQ(Slurp(dir_ / "a/events.jsonl"), Slurp(dir_ / "b/events.jsonl"));
    EXPECT_EQ(a.err, "");
}

TEST_F(Headless, WithReadyAdsEveryKindLoadsAndNoKeyOrIdIsWrittenAnywhere) {
    Result r = Run("--seconds 3 --ads ready");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* unit : {"interstitial", "rewarded", "appopen"}) {
        EXPECT_EQ(Of(r.trace, "ad_outcome", {{"event", "loaded"}, {"unit", unit}}).size(), 1u)
            << unit;
    }
    EXPECT_EQ(Of(r.trace, "ad_request", {{"action", "show_banner"}}).size(), 1u);
    EXPECT_EQ(Of(r.trace, "log", {{"text", "Fetch Remote Success"}}).size(), 1u);

    std::string events = Slurp(dir_ / "run/events.jsonl");
    std::vector<std::string> names;
    for (const auto& e : JsonLines(events))
        names.push_back(e["name"]);
    // Nothing is shown in this run, so the only events are the ones sent when the interstitial and
    // rewarded loads succeed; the app-open load sends none.
    EXPECT_EQ(names, (std::vector<std::string>{"af_inters_api_called", "af_rewarded_api_called"}));

    std::optional<vorla::SdkSettings> s;
    // LoadSdkSettings returns something that tests false on success. It reads the same settings
    // the fixture copied, so these are the values the program ran with.
    ASSERT_FALSE(vorla::LoadSdkSettings(VORLA_ASSETS_DIR, s));
    for (const std::string* secret :
         {&s->ads.sdkKey, &s->ads.bannerUnitId, &s->ads.interstitialUnitId, &s->ads.rewardedUnitId,
          &s->ads.appOpenUnitId}) {
        EXPECT_EQ(r.trace.find(*secret), std::string::npos);
        EXPECT_EQ(events.find(*secret), std::string::npos);
        EXPECT_EQ(r.err.find(*secret), std::string::npos);
    }
}

TEST_F(Headless, ScriptAdLinesDecideUnderScriptAndAreRefusedOtherwise) {
    fs::path script = dir_ / "ads.jsonl";
    std::ofstream(script) << R"({"t": 1, "kind": "ad", "action": "load", "unit": "rewarded"}
{"t": 1, "kind": "ad", "action": "load", "ok": false, "unit": "interstitial"}
{"t": 1, "kind": "ad", "action": "close"}
{"t": 2, "kind": "quit"}
)";
    Result r = Run("--ads script --script '" + script.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        Of(r.trace, "ad_outcome", {{"event", "loaded"}, {"unit", "rewarded"}, {"t", 1.0}}).size(),
        1u);
    EXPECT_EQ(
        Of(r.trace, "ad_outcome", {{"event", "load_failed"}, {"unit", "interstitial"}}).size(), 1u);
    // A script line that cannot be applied becomes an error in the trace under its line number,
    // and the run still ends with status 0.
    EXPECT_EQ(
        Of(r.trace, "error", {{"text", "script line 3: no ad is waiting for an outcome"}}).size(),
        1u);

    // The same script without the script provider: its ad lines are refused as such, whether or
    // not a load is waiting.
    Result none = Run("--ads none --script '" + script.string() + "'", "none");
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(
        Of(none.trace, "error", {{"text", "script line 1: ad outcomes need --ads script"}}).size(),
        1u);
}

// Headless, --ads ready has the demo ads in logic: coming back from the background brings
// the app-open ad up, a click on its close button (or a script tap) closes it, and a tap
// with nothing up is refused like any tap at nothing.
TEST_F(Headless, WithReadyAdsTheDemoAdsTakeClicksAndScriptTaps) {
    fs::path script = dir_ / "demo.jsonl";
    // The pause at 1 s and the return at 1.5 s bring the ad up, and the press and release at 2 s
    // click its close button. The tap at 3 s then comes after the ad has gone.
    std::ofstream(script) << R"({"t": 1, "kind": "pause", "paused": true}
{"t": 1.5, "kind": "pause", "paused": false}
{"t": 2, "kind": "pointer_down", "id": 1, "x": 482, "y": 58}
{"t": 2, "kind": "pointer_up", "id": 1, "x": 482, "y": 58}
{"t": 3, "kind": "tap", "target": "DemoAd.Close"}
{"t": 3.5, "kind": "quit"}
)";
    Result r = Run("--ads ready --script '" + script.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    auto shown = Of(r.trace, "ad_outcome", {{"event", "displayed"}, {"unit", "appopen"}});
    auto closed = Of(r.trace, "ad_outcome", {{"event", "hidden"}, {"unit", "appopen"}});
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(closed.size(), 1u);
    // A close at 2 s shows that the click did it; the tap at 3 s could not have.
    EXPECT_NEAR(closed[0]["t"].get<double>(), 2.0, 1e-6);
    EXPECT_EQ(Of(r.trace, "error",
                 {{"text", "script line 5: nothing to tap at \"DemoAd.Close\" (not on screen)"}})
                  .size(),
              1u);
}

TEST_F(Headless, TheRemoteConfigFileCanBeChosenAndAMissingOneIsAFailedFetch) {
    std::ofstream(dir_ / "server.json") << R"({"EnableRateGame": false})";
    Result chosen =
        Run("--seconds 2 --remote-config '" + (dir_ / "server.json").string() + "'", "chosen");
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(Of(chosen.trace, "log", {{"text", "Fetch completed successfully!"}}).size(), 1u);

    // A missing file is handled as a failed fetch and not as a bad argument, so the program still
    // runs its two seconds and exits with 0.
    Result missing =
        Run("--seconds 2 --remote-config '" + (dir_ / "nothing.json").string() + "'", "missing");
    ASSERT_EQ(missing.status, 0) << missing.err;
    EXPECT_EQ(Of(missing.trace, "log", {{"text", "Fetch encountered an error."}}).size(), 1u);
    EXPECT_EQ(Of(missing.trace, "log", {{"text", "Fetch failed for unknown reason"}}).size(), 1u);
}

TEST_F(Headless, BadAdChoicesAndAdSettingsStopTheProgram) {
    Result bad = Run("--ads sometimes");
    // An unknown choice on the command line exits with 2, while bad content in a settings file,
    // further down, exits with 1.
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;

    // Overwrites this test's own copy with a key of the wrong length.
    std::ofstream(dir_ / "assets/sdk.json") << R"({"ads": {"sdkKey": "short"}})";
    Result settings = Run("--seconds 1");
    EXPECT_EQ(settings.status, 1);
    // The message names the file first, then the dotted path of the setting, then what was
    // expected, and is the whole of the error output.
    EXPECT_EQ(settings.err, (dir_ / "assets/sdk.json").string() +
                                ": ads.sdkKey: expected 86 letters, digits, '-' or '_'\n");
    // The settings are checked before the run starts, so not a single trace line is written.
    EXPECT_EQ(settings.trace, "");
}

}  // namespace
