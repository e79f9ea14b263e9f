/*
 * Provides the arithmetic for rendering sound sample by sample: waves, an envelope, a filter and
 * note pitches. Sine and Fm read a shared interpolated table, noise comes from a seeded xorshift,
 * and the remaining waves go to stb_hexwave, whose implementation is compiled here.
 * InitOscillators must run before an Oscillator generates, since it fills the library's tables.
 * Oscillator and Filter carry state between calls, so each voice needs its own; the envelope and
 * pitch functions keep none.
 */
#define STB_HEXWAVE_IMPLEMENTATION
#include "host/audio/dsp.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vorla::synth {

namespace {
constexpr double kTau = 6.283185307179586;

// A sine table with linear interpolation: within a millionth of std::sin, at a fraction of
// its cost, which matters with thousands of notes to render at start-up.
constexpr int kSineSize = 4096;
struct SineTable {
    // One entry beyond the period, so that interpolating from index 4095 can read v[4096].
    float v[kSineSize + 1];
    SineTable() {
        for (int i = 0; i <= kSineSize; ++i)
            v[i] = static_cast<float>(std::sin(kTau * i / kSineSize));
    }
};
const SineTable& Sines() {
    static const SineTable table;
    return table;
}

// `phase` in turns, any value.
inline float Sine(double phase) {
    // Subtracting the floor brings negative phases into range too: -0.25 becomes 0.75, which is
    // 3072 in the table.
    double x = (phase - std::floor(phase)) * kSineSize;
    double whole = std::floor(x);
    // A phase a hair below a whole turn rounds up to kSineSize: that is index 0 again.
    int i = static_cast<int>(whole) & (kSineSize - 1);
    float f = static_cast<float>(x - whole);
    const float* t = Sines().v;
    return t[i] + (t[i + 1] - t[i]) * f;
}
}  // namespace

bool ParseWave(std::string_view name, Wave* out) {
    static constexpr std::pair<std::string_view, Wave> kWaves[] = {
        {"sine", Wave::Sine},     {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
        {"square", Wave::Square}, {"pulse", Wave::Pulse},       {"noise", Wave::Noise},
        {"fm", Wave::Fm}};
    for (const auto& [n, w] : kWaves) {
        if (n == name) {
            *out = w;
            return true;
        }
    }
    return false;
}

void InitOscillators() {
    static std::once_flag once;
    std::call_once(once, [] {
        hexwave_init(32, 16, nullptr);
        Sines();
    });
}

// Seed 0 is replaced because the xorshift in Generate would stay at zero forever.
Oscillator::Oscillator(Wave wave, float shape, uint32_t seed)
    : wave_(wave), shape_(shape), noise_(seed == 0 ? 0x9e3779b9u : seed) {
    switch (wave) {
        case Wave::Triangle:
            hexwave_create(&hex_, 1, 0.5f, 0, 0);
            break;
        case Wave::Saw:
            hexwave_create(&hex_, 1, 0, 0, 0);
            break;
        case Wave::Square:
            hexwave_create(&hex_, 1, 0, 1, 0);
            break;
        case Wave::Pulse:
            hexwave_create(&hex_, 1, 0, 1, std::clamp(shape, 0.f, 0.9f));
            break;
        default:
            break;
    }
}

// Phases count turns and persist between calls, so a note can be generated in short blocks with a
// new hz each time and no phase jump at the joins. A 441 Hz sine advances 0.01 turn per sample.
void Oscillator::Generate(float* out, int n, float hz, float index) {
    switch (wave_) {
        case Wave::Sine: {
            const double step = hz / kSampleRate;
            for (int i = 0; i < n; ++i) {
                out[i] = Sine(phase_);
                phase_ += step;
                if (phase_ >= 1) phase_ -= 1;
            }
            break;
        }
        case Wave::Fm: {
            const double step = hz / kSampleRate;
            const double modStep = step * shape_;
            for (int i = 0; i < n; ++i) {
                // index is in radians and the phase in turns, hence the division: an index of 3.14
                // swings the phase by up to half a turn.
                double mod = index * Sine(modPhase_) / kTau;
                out[i] = Sine(phase_ + mod);
                phase_ += step;
                modPhase_ += modStep;
                if (phase_ >= 1) phase_ -= 1;
                if (modPhase_ >= 1) modPhase_ -= 1;
            }
            break;
        }
        case Wave::Noise: {
            // `hz` above half the rate is white noise; lower, each value is held for a
            // period, which gives the gritty noise of old consoles when asked for.
            const double step = std::min(1.0, static_cast<double>(hz) / kSampleRate * 2);
            // At 11025 Hz the step is 0.5, so a value lasts two samples; from 22050 Hz up each
            // sample draws a new one.
            for (int i = 0; i < n; ++i) {
                phase_ += step;
                if (phase_ >= 1) {
                    phase_ -= 1;
                    noise_ ^= noise_ << 13;
                    noise_ ^= noise_ >> 17;
                    noise_ ^= noise_ << 5;
                    held_ = static_cast<float>(noise_) / 2147483648.0f - 1.0f;
                }
                out[i] = held_;
            }
            break;
        }
        default:
            hexwave_generate_samples(out, n, &hex_, hz / kSampleRate);
            break;
    }
}

float EnvelopeAt(const EnvelopeShape& e, float t, float held) {
    auto sustained = [&](float at) {
        if (at < e.attack) return e.attack > 0 ? at / e.attack : 1.0f;
        float d = at - e.attack;
        // With the default shape on a long note, t = 0.105 is 0.1 s into the decay: k is about
        // 0.01 and the level about 0.703.
        float k = e.decay > 0 ? std::exp(-d / (e.decay / 4.6f)) : 0.0f;  // ~-40 dB at `decay`
        return e.sustain + (1 - e.sustain) * k;
    };
    if (t < 0) return 0;
    if (t < held) return sustained(t);
    // Release starts from the level reached when the note ended, even inside the attack: attack
    // 0.1 and held 0.05 start it from 0.5.
    float level = sustained(held);
    float r = t - held;
    if (e.release <= 0) return 0;
    float k = std::exp(-r / (e.release / 6.9f));  // ~-60 dB at `release`
    // exp(-6.9) is still about 0.001, so a ramp of that size is subtracted to bring the end to
    // zero without a step.
    return r >= e.release ? 0 : level * (k - 0.001f * (r / e.release));
}

bool ParseFilterMode(std::string_view name, FilterMode* out) {
    if (name == "lowpass")
        *out = FilterMode::Lowpass;
    else if (name == "highpass")
        *out = FilterMode::Highpass;
    else if (name == "bandpass")
        *out = FilterMode::Bandpass;
    else if (name == "none")
        *out = FilterMode::None;
    else
        return false;
    return true;
}

// Changes the mode and coefficients only; the state in ic1_ and ic2_ stays, so the cutoff can move
// mid-note.
void Filter::Set(FilterMode mode, float cutoffHz, float q) {
    mode_ = mode;
    // tan grows without bound towards half the sample rate, so the cutoff stops at 19845 Hz.
    float fc = std::clamp(cutoffHz, 20.0f, kSampleRate * 0.45f);
    float g = static_cast<float>(std::tan(kTau / 2 * fc / kSampleRate));
    k_ = 1.0f / std::max(q, 0.1f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

// Call once per sample, in order: v1 is the band-pass and v2 the low-pass output, and both
// integrator states advance from them.
float Filter::Process(float x) {
    if (mode_ == FilterMode::None) return x;
    float v3 = x - ic2_;
    float v1 = a1_ * ic1_ + a2_ * v3;
    float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    switch (mode_) {
        case FilterMode::Lowpass:
            return v2;
        case FilterMode::Highpass:
            return x - k_ * v1 - v2;
        case FilterMode::Bandpass:
            return v1;
        default:
            return x;
    }
}

float NoteHz(float midi) {
    return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f);
}

// Writes midi only on success. C#5 gives n = 1 and octave 5, so 6 * 12 + 1 = 73; Cb4 gives n = -1,
// so 59, the same as B3.
bool ParseNote(std::string_view text, int* midi) {
    static constexpr int kBase[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.size() < 2) return false;
    char letter = text[0];
    if (letter < 'A' || letter > 'G') return false;
    int n = kBase[letter - 'A'];
    size_t i = 1;
    if (text[i] == '#')
        n += 1, ++i;
    else if (text[i] == 'b')
        n -= 1, ++i;
    if (i >= text.size()) return false;
    int octave = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        octave = octave * 10 + (text[i] - '0');
    }
    if (octave > 9) return false;
    *midi = (octave + 1) * 12 + n;
    return true;
}

}  // namespace vorla::synth
