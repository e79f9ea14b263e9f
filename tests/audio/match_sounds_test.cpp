// Whole headless matches of the real program, read from the trace's sound and music lines,
// and the `audio` verb that renders what they play.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "support/program_test.h"

namespace vorla::testing {
namespace {

// Runs the real program on scripted input and turns its JSON trace into a timed list of what was
// heard. Play stores the level in a data folder, runs the match on it and keeps the sound, music
// and failed-level lines in trace order. TimesOf then picks the times of one clip, or of a family
// of clips by prefix, and the match tests compare those times with each other. The audio verb's
// test needs no match: it checks the listing, a rendered file and the command lines that must
// fail.
struct Heard {
    double t;
    std::string kind, clip;
    double volume;
};

class MatchSounds : public ProgramTest {
protected:
    // A run that taps to start at 3 s and plays no further, on the stored level.
    std::vector<Heard> Play(int level) {
        // Both runs share this folder: the first writes the level there and the second plays it.
        std::string data = (dir_ / "data").string();
        EXPECT_EQ(
            RunProgram("prefs set Level " + std::to_string(level) + " --data-dir " + data).status,
            0);
        auto script = Write("s.jsonl",
                            R"({"t": 3, "kind": "call", "target": "GameManager.OnTapToStartLevel"})"
                            "\n");
        ProgramResult r = RunProgram("--headless --seconds 60 --date 2026-12-24 --data-dir " +
                                     data + " --script " + script.string() + " --trace -");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "") << "every clip the scenes name is in the bank";
        std::vector<Heard> out;
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);) {
            auto j = nlohmann::json::parse(l);
            if (j["kind"] == "sound" || j["kind"] == "music") {
                out.push_back({j["t"], j["kind"], j["clip"], j["volume"]});
            } else if (j["kind"] == "analytics" &&
                       j["name"].get<std::string>().rfind("level_fail", 0) == 0) {
                // The clip stays empty, so no clip name given to TimesOf picks this entry up.
                out.push_back({j["t"], "fail", "", 0});
            }
        }
        return out;
    }
    static std::vector<double> TimesOf(const std::vector<Heard>& h, const std::string& clip) {
        std::vector<double> t;
        for (const auto& e : h) {
            // With position 0, rfind tests only the start of the name, so "GameMusic" finds
            // whichever numbered variant was chosen.
            if (e.clip.rfind(clip, 0) == 0) t.push_back(e.t);
        }
        return t;
    }
};

TEST_F(MatchSounds, ASeekMatchLostOnTimeCountsInPlaysAndEndsQuiet) {
    auto h = Play(1);
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h.front().clip, "HomeMusic");
    for (int i = 0; i < 4; ++i) {
        auto t = TimesOf(h, "StartCountdown" + std::to_string(i + 1));
        ASSERT_EQ(t.size(), 1u) << i;
        // For i = 0 StartCountdown1 is due at 3.0, the moment of the tap, and for i = 3
        // StartCountdown4 at 6.0.
        EXPECT_NEAR(t[0], 3.0 + i, 1e-6);
    }
    auto game = TimesOf(h, "GameMusic");
    ASSERT_EQ(game.size(), 2u) << "started, then muted at the end";
    EXPECT_EQ(TimesOf(h, "EndCountdown").size(), 5u) << "the last five seconds";
    EXPECT_GT(TimesOf(h, "VorlaVoice").size(), 2u);
    EXPECT_GT(TimesOf(h, "BrambletVoice").size(), 2u);
    auto lose = TimesOf(h, "Lose");
    ASSERT_EQ(lose.size(), 1u);
    // Equal times, not merely close ones: the mute and the lose sound must carry the same trace
    // time.
    EXPECT_DOUBLE_EQ(game[1], lose[0]);
    // TimesOf drops the volume, so the mute is looked up again by its time.
    for (const auto& e : h) {
        if (e.kind == "music" && e.t == game[1]) {
            EXPECT_EQ(e.volume, 0.0);
        }
    }
}

TEST_F(MatchSounds, ACaughtHiderHearsTheAttackAndTheHitAndTheMusicWaitsForTheRevive) {
    auto h = Play(2);
    auto attacks = TimesOf(h, "Attack");
    auto hits = TimesOf(h, "Hit");
    ASSERT_FALSE(attacks.empty());
    ASSERT_FALSE(hits.empty());
    EXPECT_LT(attacks[0], hits[0]);
    // The music plays on while the revive is offered; when the lose popup's six seconds run
    // out unanswered the match ends for good, with the lose sound again and the music muted.
    auto lose = TimesOf(h, "Lose");
    auto music = TimesOf(h, "GameMusic");
    ASSERT_EQ(lose.size(), 2u);
    ASSERT_EQ(music.size(), 2u);
    // The 5.9 leaves a little slack under six seconds: a first lose sound at 20.0 needs the second
    // after 25.9.
    EXPECT_GT(lose[1], lose[0] + 5.9);
    EXPECT_LT(music[0], lose[0]);
    // Muting at the first lose sound would make music[1] equal lose[0] and fail here.
    EXPECT_DOUBLE_EQ(music[1], lose[1]);
}

class AudioVerb : public ProgramTest {};

TEST_F(AudioVerb, ListsRendersAndRefuses) {
    ProgramResult list = RunProgram("audio list");
    EXPECT_EQ(list.status, 0);
    // The padding is part of the match, so a change to the width of the name column fails this.
    EXPECT_NE(list.out.find("HomeMusic          song"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("Touch              effect"), std::string::npos);

    auto wav = dir_ / "coin.wav";
    ProgramResult render = RunProgram("audio render CollectCoin --out " + wav.string());
    EXPECT_EQ(render.status, 0) << render.err;
    std::string bytes = Slurp(wav);
    // The bound is 44 + 8820 = 8864 bytes, a plain WAV header and then samples. As an assertion it
    // also keeps the substr calls below in range.
    ASSERT_GT(bytes.size(), 44u + 44100 / 10 * 2);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // Bytes 4 to 7 hold the RIFF size, which varies with the clip, so they are skipped.
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");

    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    // Status 1 is for a well-formed command that cannot be carried out, 2 for a command line that
    // is incomplete. Either way exactly one line goes to stderr.
    const Case cases[] = {
        {"audio render Nothing --out " + wav.string(), 1, "no sound or song named \"Nothing\""},
        {"audio render Touch --out /nonexistent/dir/x.wav", 1, "cannot write"},
        {"audio render Touch", 2, "--out"},
        {"audio", 2, "subcommand"},
    };
    for (const Case& c : cases) {
        ProgramResult r = RunProgram(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(Lines(r.err), 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
    }
    // Help succeeds although --out is absent, which otherwise ends with status 2.
    EXPECT_EQ(RunProgram("audio render --help").status, 0);
}

}  // namespace
}  // namespace vorla::testing
