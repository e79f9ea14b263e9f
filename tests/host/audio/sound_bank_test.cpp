/*
 * Renders sound and song descriptions to mono samples and measures them, with no audio device
 * involved. The shipped assets are checked for length, peak and loudness, the small fixture bank
 * for identical output however it is rendered, and one short song for its notes and timing. Bad
 * descriptions are written to a scratch folder and loaded to see the message. Rendered clips come
 * back in the order of Clips(), so one index serves both.
 */
#include "host/audio/sound_bank.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <fstream>
#include <set>

#include "host/audio/audio_fixture.h"

namespace vorla::testing {
namespace {

namespace fs = std::filesystem;
constexpr int kRate = synth::kSampleRate;

// Measured here, apart from the bank's own levelling: the loudest 400 ms as RMS, in dBFS.
double LoudestDb(const std::vector<float>& s) {
    // A clip shorter than 400 ms is measured whole. The windows overlap: a width of 800 moves on
    // by 101, and the added 1 keeps the step above zero when the width is below 8.
    size_t w = std::min(s.size(), size_t(kRate * 4 / 10));
    double best = 0;
    for (size_t start = 0; start + w <= s.size(); start += w / 8 + 1)
        best = std::max(best, Rms(s, start, start + w));
    // An RMS of 1 is 0 dB, so a full-scale sine reads about -3. Silence gives minus infinity.
    return 20 * std::log10(best);
}

TEST(SoundBank, EveryShippedClipAndSongKeepsTheLevels) {
    SoundBank bank;
    auto error = bank.Load(VORLA_ASSETS_DIR);
    ASSERT_FALSE(error) << error->Line();
    const auto samples = bank.RenderAll(8);
    std::vector<double> effects, songs;
    for (size_t i = 0; i < bank.Clips().size(); ++i) {
        const BankClip& c = bank.Clips()[i];
        const std::vector<float>& s = samples[i];
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(double(s.size()) / kRate, c.length, 0.002);
        float peak = 0;
        for (float x : s)
            peak = std::max(peak, std::fabs(x));
        // A peak of -1 dB is about 0.89 of full scale.
        EXPECT_LE(20 * std::log10(peak), -1.0) << "no clip clips";
        (c.song ? songs : effects).push_back(LoudestDb(s));
        if (c.song) {
            EXPECT_GE(c.length, 4.0);
            // The wrap from last sample to first may not be a larger step than the largest one
            // inside the song, or the repeat would click.
            float inside = 0;
            for (size_t k = 1; k < s.size(); ++k)
                inside = std::max(inside, std::fabs(s[k] - s[k - 1]));
            EXPECT_LE(std::fabs(s.front() - s.back()), inside) << "a seamless loop";
        } else {
            EXPECT_GE(c.length, 0.03);
            EXPECT_LE(c.length, 3.0);
        }
    }
    // These minimums also keep minmax_element and the means below from working on empty lists.
    ASSERT_GE(effects.size(), 12u);
    ASSERT_GE(songs.size(), 5u);
    auto [lo, hi] = std::minmax_element(effects.begin(), effects.end());
    EXPECT_LE(*hi - *lo, 3.0) << "effects matched in loudness";
    double effectMean = 0, songMean = 0;
    for (double e : effects)
        effectMean += e / double(effects.size());
    for (double m : songs)
        songMean += m / double(songs.size());
    // The means are of decibel values, and the gap may be 4.5 to 7.5 dB; 6 dB is about double the
    // amplitude.
    EXPECT_NEAR(effectMean - songMean, 6.0, 1.5) << "music well under the effects";
}

TEST(SoundBank, RendersTheSameSamplesOnAnyNumberOfThreadsAndAlone) {
    SoundBank bank = FixtureBank();
    auto one = bank.RenderAll(1);
    auto many = bank.RenderAll(6);
    ASSERT_EQ(one.size(), bank.Clips().size());
    for (size_t i = 0; i < one.size(); ++i) {
        // Compared exactly, with no tolerance, so a clip's samples may not depend on the thread
        // count or on what is rendered beside it.
        EXPECT_EQ(one[i], many[i]) << bank.Clips()[i].name;
        EXPECT_EQ(one[i], bank.Render(i)) << bank.Clips()[i].name;
    }
}

TEST(SoundBank, SongPatternsBecomeTheNotesOfTheirKeyAndChords) {
    // C major, a bar of C then a bar of G; two steps per beat keep the patterns short.
    auto song = nlohmann::json::parse(R"({
      "tempo": 120, "swing": 0.2, "steps_per_bar": 8, "root": "C4", "progression": [1, 5],
      "voices": {"v": {}},
      "tracks": [
        {"play": "bass", "voice": "v", "octave": -1, "patterns": ["1 . 5 . _5 . 8 ."]},
        {"play": "melody", "voice": "v", "patterns": ["5 b7 _5 ^1 . . . ."]},
        {"play": "chord", "voice": "v", "patterns": ["x - . . . . . ."]}]})");
    synth::Song out;
    auto error = synth::ParseSong(song, {}, out);
    ASSERT_FALSE(error) << *error;
    auto midis = [&](size_t track) {
        std::vector<int> m;
        for (const auto& [tone, note] : out.tracks[track].notes)
            m.push_back(int(note.midi));
        return m;
    };
    // Bass numbers count from the chord's root, and _ drops an octave. With C3 at 48 the first bar
    // is 48, 55, 43, 60; the bar of G starts from 55 and gives 55, 62, 50, 67.
    EXPECT_EQ(midis(0), (std::vector<int>{48, 55, 43, 60, 55, 62, 50, 67}));
    // Melody numbers count from the key, so the pattern gives the same notes over both chords: 5
    // is 67, b7 is B flat at 70, _5 is 55 and ^1 is 72.
    EXPECT_EQ(midis(1), (std::vector<int>{67, 70, 55, 72, 67, 70, 55, 72}));
    // Chord tones sit near the middle of the register, so the change to G moves little.
    EXPECT_EQ(midis(2), (std::vector<int>{60, 64, 67, 67, 71, 62}));
    // At tempo 120 a beat lasts 0.5 s and a step half of that, so two bars of 8 steps make 4 s.
    // Swing 0.2 moves the second step from 0.25 to 0.30 s. The x and its - span 0.5 s, of which
    // 0.45 s is held.
    const double step = 0.25;
    EXPECT_DOUBLE_EQ(out.length, 4.0);
    EXPECT_DOUBLE_EQ(out.tracks[1].notes[1].second.start, step * 1.2) << "swung off-beat";
    EXPECT_DOUBLE_EQ(out.tracks[2].notes[0].second.held, 2 * step * 0.9) << "held by -";
}

struct BadCase {
    const char* file;
    const char* text;
    const char* message;
};

TEST(SoundBank, BadDescriptionsAreRefusedWithFileWhereAndReason) {
    // The voice "w" case also has too short a pattern, so it fixes that the voice is checked
    // first. A bar has 16 steps unless steps_per_bar is given. List indexes count from 0 but
    // pattern steps from 1, which makes the 4 in "1 . 4 ." step 3.
    const BadCase cases[] = {
        {"sounds/X.json", R"({"layers": [{"wave": "sine", "note": "A4", "colour": 1}]})",
         "sounds/X.json: layers[0]: colour: unknown key"},
        {"sounds/X.json", R"({"layers": [{"wave": "buzz", "note": "A4"}]})",
         "sounds/X.json: layers[0]: wave: expected sine"},
        {"sounds/X.json", R"({"layers": [{"wave": "sine", "note": "H4"}]})",
         "sounds/X.json: layers[0]: note: expected a note"},
        {"sounds/X.json", R"({"layers": [{"wave": "sine", "note": "A4", "release": -1}]})",
         "sounds/X.json: layers[0]: release: expected"},
        {"sounds/X.json", R"({"layers": []})", "sounds/X.json: layers: expected a list"},
        {"sounds/X.json", R"({"layers": [)", "sounds/X.json: 1:"},
        {"songs/S.json",
         R"({"tempo": 100, "root": "C4", "progression": [1], "voices": {"v": {}},
             "tracks": [{"play": "melody", "voice": "v", "patterns": ["1 . ."]}]})",
         "songs/S.json: tracks[0]: patterns[0]: expected 16 steps, got 3"},
        {"songs/S.json",
         R"({"tempo": 100, "root": "C4", "progression": [1], "voices": {"v": {}},
             "tracks": [{"play": "melody", "voice": "w", "patterns": ["1"]}]})",
         "songs/S.json: tracks[0]: voice: no voice \"w\""},
        {"songs/S.json",
         R"({"tempo": 100, "root": "C4", "progression": [1], "steps_per_bar": 4,
             "voices": {"v": {}},
             "tracks": [{"play": "bass", "voice": "v", "patterns": ["1 . 4 ."]}]})",
         "songs/S.json: tracks[0]: patterns[0] step 3: expected a chord tone"},
        {"songs/S.json", R"({"tempo": 100, "root": "C4", "progression": [8], "tracks": []})",
         "songs/S.json: progression[0]: expected a degree 1 to 7"},
        {"songs/S.json",
         R"({"tempo": 100, "root": "C4", "progression": [1], "kit": "none", "tracks": []})",
         "songs/S.json: kit: no drum kit \"none\""},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        fs::path dir = fs::temp_directory_path() / ("vorla-bank-" + std::to_string(::getpid()));
        // The cases share one folder name, so it is emptied first; otherwise Load could meet a
        // file from an earlier case.
        fs::remove_all(dir);
        fs::create_directories((dir / c.file).parent_path());
        std::ofstream(dir / c.file) << c.text;
        SoundBank bank;
        auto error = bank.Load(dir);
        ASSERT_TRUE(error);
        std::string line = error->Line();
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace vorla::testing
