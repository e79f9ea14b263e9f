#pragma once
// The building blocks of every sound: oscillators (band-limited where the wave has edges),
// noise, an envelope and a state-variable filter. All of it is plain arithmetic on floats,
// seeded where it is random, so a clip renders to the same samples every time.
#include <cstdint>
#include <string_view>

#include <stb/stb_hexwave.h>

namespace vorla::synth {

inline constexpr int kSampleRate = 44100;

enum class Wave { Sine, Triangle, Saw, Square, Pulse, Noise, Fm };
// False when `name` is no wave.
bool ParseWave(std::string_view name, Wave* out);

// Call before rendering on any thread; safe to call many times.
void InitOscillators();

class Oscillator {
public:
    // `shape`: the pulse's duty (0..1) or, for Fm, the modulator's frequency ratio.
    Oscillator(Wave wave, float shape, uint32_t seed);
    // Writes n samples at `hz`; for Fm, `index` is the modulation depth for these samples.
    void Generate(float* out, int n, float hz, float index = 0);

private:
    Wave wave_;
    float shape_;
    double phase_ = 0;
    double modPhase_ = 0;
    uint32_t noise_;
    float held_ = 0;
    HexWave hex_{};
};

// Attack (linear), decay to sustain and release (both exponential). Times in seconds.
struct EnvelopeShape {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.7f;
    float release = 0.1f;
};
// The level `t` seconds after the note began, for a note held `held` seconds.
float EnvelopeAt(const EnvelopeShape& e, float t, float held);

enum class FilterMode { None, Lowpass, Highpass, Bandpass };
bool ParseFilterMode(std::string_view name, FilterMode* out);

// Topology-preserving state-variable filter: stable under fast cutoff sweeps.
class Filter {
public:
    void Set(FilterMode mode, float cutoffHz, float q);
    float Process(float x);

private:
    FilterMode mode_ = FilterMode::None;
    float a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1;
    float ic1_ = 0, ic2_ = 0;
};

float NoteHz(float midi);
// "A4", "C#5", "Bb3" to a MIDI number; false when it is no note.
bool ParseNote(std::string_view text, int* midi);

}  // namespace vorla::synth
