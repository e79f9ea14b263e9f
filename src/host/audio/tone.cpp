/*
 * Reads an instrument voice from JSON and adds single notes played on it to a sample buffer.
 * RenderNote runs an oscillator and a filter for each unison copy and works in chunks of 32
 * samples: pitch, FM index and cutoff hold still within a chunk, while the envelope moves through
 * it. NoteLength decides how many samples that takes.
 */
#include "host/audio/tone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vorla::synth {

namespace {

// An absent key leaves `out` as it was, so the tone's earlier value stands. The range is checked
// before the value is narrowed to float.
std::optional<std::string> Number(const nlohmann::json& j, const char* key, float lo, float hi,
                                  float& out) {
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    if (!it->is_number()) return std::string(key) + ": expected a number";
    double v = it->get<double>();
    if (!(v >= lo && v <= hi)) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", static_cast<double>(lo),
                      static_cast<double>(hi));
        return std::string(key) + ": expected " + range + ", got " + it->dump();
    }
    out = static_cast<float>(v);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadTone(const nlohmann::json& j, Tone& t) {
    if (auto it = j.find("wave"); it != j.end()) {
        if (!it->is_string() || !ParseWave(it->get<std::string>(), &t.wave)) {
            return "wave: expected sine, triangle, saw, square, pulse, noise or fm, got " +
                   it->dump();
        }
    }
    if (auto it = j.find("filter"); it != j.end()) {
        if (!it->is_string() || !ParseFilterMode(it->get<std::string>(), &t.filter)) {
            return "filter: expected lowpass, highpass, bandpass or none, got " + it->dump();
        }
    }
    // The keys below are all read as floats, the gain in decibels. Converting the held gain to dB
    // first lets it survive when gain_db is absent: 0.5 becomes about -6.02 and then 0.5 again.
    float gainDb = 20 * std::log10(t.gain);
    float unison = static_cast<float>(t.unison);
    struct Key {
        const char* name;
        float lo, hi;
        float* out;
    };
    const Key keys[] = {
        {"shape", 0, 16, &t.shape},
        {"fm_index", 0, 20, &t.fmIndex},
        {"fm_decay", 0, 10, &t.fmDecay},
        {"unison", 1, 4, &unison},
        {"detune", 0, 100, &t.detune},
        {"attack", 0, 10, &t.envelope.attack},
        {"decay", 0, 10, &t.envelope.decay},
        {"sustain", 0, 1, &t.envelope.sustain},
        {"release", 0, 10, &t.envelope.release},
        {"cutoff", 20, 20000, &t.cutoff},
        {"cutoff_end", 20, 20000, &t.cutoffEnd},
        {"sweep", 0, 10, &t.sweep},
        {"q", 0.1f, 20, &t.q},
        {"vibrato_rate", 0, 30, &t.vibratoRate},
        {"vibrato_depth", 0, 12, &t.vibratoDepth},
        {"vibrato_delay", 0, 10, &t.vibratoDelay},
        {"gain_db", -60, 12, &gainDb},
    };
    for (const Key& k : keys) {
        // Values go straight into the tone or the two locals, so after an error the tone holds the
        // keys read up to then.
        if (auto e = Number(j, k.name, k.lo, k.hi, *k.out)) return e;
    }
    // The fraction is dropped: a unison of 2.7 plays 2 copies.
    t.unison = static_cast<int>(unison);
    t.gain = std::pow(10.0f, gainDb / 20);
    return std::nullopt;
}

double NoteLength(const Tone& tone, const Note& note) {
    return note.held + tone.envelope.release;
}

void RenderNote(const Tone& tone, const Note& note, uint32_t seed, std::vector<float>& out,
                bool wrap, int64_t offset) {
    if (out.empty()) return;
    constexpr int kChunk = 32;
    const double length = NoteLength(tone, note);
    const int64_t first = std::llround(note.start * kSampleRate) - offset;
    const int64_t count = static_cast<int64_t>(std::ceil(length * kSampleRate));
    const int64_t size = static_cast<int64_t>(out.size());
    const float slideTime = note.slideTime >= 0 ? note.slideTime : static_cast<float>(note.held);
    const float sweep = tone.sweep >= 0 ? tone.sweep : static_cast<float>(note.held);

    float chunk[kChunk];
    float voice[kChunk];
    // Three copies with detune 12 sit at -12, 0 and 12 cents. A single copy stays at 0, which also
    // avoids dividing by zero.
    for (int u = 0; u < tone.unison; ++u) {
        // Unison copies spread evenly around the note and start out of phase.
        float cents = tone.unison > 1 ? tone.detune * (2.0f * u / (tone.unison - 1) - 1) : 0;
        Oscillator osc(tone.wave, tone.shape, seed * 2654435761u + static_cast<uint32_t>(u) * 97);
        Filter filter;
        // Copies out of phase add up in power, so four of them at half gain sound about as loud as
        // one.
        float gain = tone.gain * note.velocity / std::sqrt(static_cast<float>(tone.unison));
        for (int64_t done = 0; done < count; done += kChunk) {
            int n = static_cast<int>(std::min<int64_t>(kChunk, count - done));
            float t = static_cast<float>(done) / kSampleRate;
            float midi = note.midi;
            if (note.slideTo >= 0) {
                // A slide from 60 to 67 over 0.2 s is at 63.5 after 0.1 s and stays on 67 once
                // there; a slide time of 0 jumps at once.
                float f = slideTime > 0 ? std::min(1.0f, t / slideTime) : 1.0f;
                midi += (note.slideTo - note.midi) * f;
            }
            if (!note.arpeggio.empty()) {
                // The floor of 5 ms keeps a zero step from dividing by zero. Offsets 0, 4, 7 at
                // 0.06 s a step give 7 at 0.13 s and hold it from then on.
                size_t step = static_cast<size_t>(t / std::max(0.005, note.arpStep));
                midi += note.arpeggio[std::min(step, note.arpeggio.size() - 1)];
            }
            if (tone.vibratoDepth > 0 && t > tone.vibratoDelay) {
                float ramp = std::min(1.0f, (t - tone.vibratoDelay) / 0.15f);
                midi += ramp * tone.vibratoDepth *
                        std::sin(6.2831853f * tone.vibratoRate * (t - tone.vibratoDelay));
            }
            float hz = NoteHz(midi + cents / 100);
            float index = tone.fmIndex;
            // exp(-1.1) is about 0.333, the third that is reached at t = fmDecay.
            if (tone.fmDecay > 0) index *= std::exp(-t / tone.fmDecay * 1.1f);
            osc.Generate(voice, n, hz, index);
            if (tone.filter != FilterMode::None) {
                float cutoff = tone.cutoff;
                if (tone.cutoffEnd > 0) {
                    // From 8000 to 500 Hz, half the sweep time gives 2000 Hz, two octaves from
                    // either end.
                    float f = sweep > 0 ? std::min(1.0f, t / sweep) : 1.0f;
                    // Sweeps move evenly in pitch, as the ear hears them.
                    cutoff = tone.cutoff * std::pow(tone.cutoffEnd / tone.cutoff, f);
                }
                filter.Set(tone.filter, cutoff, tone.q);
            }
            // The envelope is exact at the chunk's ends and straight between: a chunk is
            // under a millisecond, shorter than any attack worth hearing.
            const float held = static_cast<float>(note.held);
            float e0 = EnvelopeAt(tone.envelope, t, held);
            // The next chunk starts from this same value, so the envelope has no step between
            // chunks.
            float e1 = EnvelopeAt(tone.envelope, static_cast<float>(done + n) / kSampleRate, held);
            for (int i = 0; i < n; ++i) {
                float e = e0 + (e1 - e0) * static_cast<float>(i) / static_cast<float>(n);
                chunk[i] = filter.Process(voice[i]) * e * gain;
            }
            for (int i = 0; i < n; ++i) {
                int64_t at = first + done + i;
                if (at < 0) continue;
                // In a loop of 1000 samples, position 2300 lands on 300, so a note longer than the
                // loop folds over itself. Positions before the buffer are dropped above, with or
                // without `wrap`.
                if (at >= size) {
                    if (!wrap) break;
                    at %= size;
                }
                out[static_cast<size_t>(at)] += chunk[i];
            }
        }
    }
}

}  // namespace vorla::synth
