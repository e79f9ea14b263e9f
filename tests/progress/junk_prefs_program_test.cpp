// Whatever a hand-edited store holds in any of the game's whole-number keys, a match plays
// and ends without undefined behaviour: the sanitizer build prints "runtime error" for any.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress/pref_keys.h"
#include "support/program_test.h"

namespace vorla {
namespace {

namespace keys = pref_keys;

class JunkPrefsProgram : public testing::ProgramTest {};

std::vector<std::string> IntKeys() {
    std::vector<std::string> all;
    for (std::string_view k :
         {keys::Level, keys::Gold, keys::BoxKey, keys::AdsBoxAvaiable, keys::AdsSpinAvaiable,
          keys::FreeSpin, keys::DayOfMonth, keys::RateGame, keys::SoundState, keys::MusicState,
          keys::UsingSkinHat, keys::UsingSkinBody, keys::UsingSkinVorla, keys::WinCount}) {
        all.emplace_back(k);
    }
    // The per-item keys of the worn looks and of the first map's rate prompt.
    for (std::string_view prefix :
         {keys::UnlockSkinHatPrefix, keys::UnlockSkinBodyPrefix, keys::UnlockSkinVorlaPrefix,
          keys::VideoWatchedHatPrefix, keys::VideoWatchedBodyPrefix, keys::VideoWatchedVorlaPrefix,
          keys::ShowRateInLevelPrefix}) {
        all.push_back(keys::WithNumber(prefix, 1));
    }
    return all;
}

TEST_F(JunkPrefsProgram, AMatchPlaysWhateverTheKeysHold) {
    const auto script =
        Write("play.jsonl", R"({"t": 2.5, "kind": "call", "target": "LevelControl.OnDefaultMode"})"
                            "\n"
                            R"({"t": 3, "kind": "stick", "x": 0.7, "y": 1})"
                            "\n");
    for (const char* junk : {"-2147483648", "2147483647", "-1", "0", "99"}) {
        SCOPED_TRACE(junk);
        const std::string data = Quoted(dir_ / junk);
        for (const std::string& key : IntKeys()) {
            auto set = RunProgram("prefs set " + key + " " + junk + " --data-dir " + data);
            ASSERT_EQ(set.status, 0) << key << ": " << set.err;
        }
        auto run = RunProgram("--headless --seconds 45 --date 2026-03-05 --data-dir " + data +
                              " --script " + Quoted(script) + " --trace -");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
        EXPECT_NE(run.out.find(R"("name":"level_start_)"), std::string::npos);
        EXPECT_EQ(run.out.find(R"("kind":"error")"), std::string::npos);
    }
}

}  // namespace
}  // namespace vorla
