#pragma once
// One instrument voice (a `Tone`) and one note on it. Effects are a few notes on their own
// tones; songs play many notes on a few. Both come from the content's JSON, read here so the
// two kinds of description spell their shared keys alike.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/dsp.h"

namespace vorla::synth {

struct Tone {
    Wave wave = Wave::Triangle;
    float shape = 0.5f;  // pulse duty, or the FM modulator's frequency ratio
    float fmIndex = 0;   // FM depth at the note's start...
    float fmDecay = 0;   // ...falling to a third over this many seconds (0: steady)
    int unison = 1;      // copies, spread by `detune` cents, for width and warmth
    float detune = 0;
    EnvelopeShape envelope;
    FilterMode filter = FilterMode::None;
    float cutoff = 2000;
    float cutoffEnd = -1;  // < 0: no sweep
    float sweep = -1;      // seconds the sweep takes; < 0: the note's held time
    float q = 0.707f;
    float vibratoRate = 0;
    float vibratoDepth = 0;  // semitones
    float vibratoDelay = 0;
    float gain = 1;
};

struct Note {
    double start = 0;  // seconds into the clip
    double held = 0.1;
    float midi = 69;
    float slideTo = -1;           // < 0: no slide
    float slideTime = -1;         // < 0: over the held time
    std::vector<float> arpeggio;  // semitone offsets, one every `arpStep` seconds; the last stays
    double arpStep = 0.06;
    float velocity = 1;
};

// Reads the tone keys of `j` into `tone`, starting from what it holds. Keys that are no tone
// key are left for the caller, which lists them in `known` when it has read them itself.
std::optional<std::string> ReadTone(const nlohmann::json& j, Tone& tone);

// Adds the note to `out`, whose first sample is `offset` samples into the clip. With `wrap`,
// what runs past the end comes in again at the start, so a loop's last notes ring into its
// first beat as they would when it repeats.
void RenderNote(const Tone& tone, const Note& note, uint32_t seed, std::vector<float>& out,
                bool wrap, int64_t offset = 0);

// Seconds a note sounds including its release.
double NoteLength(const Tone& tone, const Note& note);

}  // namespace vorla::synth
