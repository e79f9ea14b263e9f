#pragma once
// The host audio tests' pieces: the small bank next to these tests (two steady sines, A4 and
// E5, and a two-bar loop), a trace that keeps its lines, and measures of rendered sound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/trace.h"
#include "host/audio/sound_bank.h"
#include "host/scene/trace_json.h"

namespace vorla::testing {

class KeptTrace final : public Trace {
public:
    std::vector<std::string> lines;
    void Emit(std::string_view kind, const TraceFields& fields) override {
        nlohmann::json line = JsonOf(fields);
        line["kind"] = kind;
        lines.push_back(line.dump());
    }
};

inline SoundBank FixtureBank() {
    SoundBank bank;
    auto error = bank.Load(VORLA_TEST_DIR "/host/audio/fixture");
    EXPECT_FALSE(error) << error->Line();
    return bank;
}

// Interleaved stereo to its left channel.
inline std::vector<float> Left(const std::vector<float>& stereo) {
    std::vector<float> out;
    for (size_t i = 0; i < stereo.size(); i += 2)
        out.push_back(stereo[i]);
    return out;
}

inline double Rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to && i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// Strength of one frequency in a stretch of samples (Goertzel), as an amplitude.
inline double ToneAt(const std::vector<float>& s, size_t from, size_t to, double hz, int rate) {
    double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (size_t i = from; i < to; ++i) {
        double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / double(to - from);
}

// Frequency from upward zero crossings over a stretch.
inline double ZeroCrossingHz(const std::vector<float>& s, size_t from, size_t to, int rate) {
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    return crossings > 1 ? double(crossings - 1) * rate / double(last - first) : 0;
}

}  // namespace vorla::testing
