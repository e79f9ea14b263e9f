/*
 * Reads a sound effect from JSON and renders it to samples. ParseEffect checks the outer object
 * and hands each layer to ReadEffectLayer, which splits one flat object into a tone, read by
 * ReadTone, and a note, read here. Errors come back as text, with the layer's index put in front
 * by ParseEffect. RenderEffect then renders the layers into one buffer sized by the length that
 * ParseEffect worked out.
 */
#include "host/audio/effect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace vorla::synth {

namespace {

// A new tone key must be listed here as well as handled in ReadTone, since unlisted keys are
// refused before ReadTone runs.
const std::set<std::string> kToneKeys = {
    "wave",  "shape",   "fm_index",     "fm_decay",      "unison",       "detune",     "attack",
    "decay", "sustain", "release",      "filter",        "cutoff",       "cutoff_end", "sweep",
    "q",     "gain_db", "vibrato_rate", "vibrato_depth", "vibrato_delay"};
const std::set<std::string> kNoteKeys = {"start",      "held",     "note",     "hz",      "slide",
                                         "slide_time", "arpeggio", "arp_step", "velocity"};

}  // namespace

// Expects a fresh layer: held and arp_step fall back to the values already in it, and arpeggio
// steps are appended.
std::optional<std::string> ReadEffectLayer(const nlohmann::json& j, EffectLayer& layer) {
    if (!j.is_object()) return "expected an object";
    for (const auto& [key, value] : j.items()) {
        if (!kToneKeys.count(key) && !kNoteKeys.count(key)) return key + ": unknown key";
    }
    if (auto e = ReadTone(j, layer.tone)) return e;
    Note& n = layer.note;
    auto number = [&](const char* key, double lo, double hi,
                      double& out) -> std::optional<std::string> {
        auto it = j.find(key);
        if (it == j.end()) return std::nullopt;
        // Written as a negated in-range test so that NaN fails too.
        if (!it->is_number() || !(it->get<double>() >= lo && it->get<double>() <= hi)) {
            char range[64];
            std::snprintf(range, sizeof range, "%g to %g", lo, hi);
            return std::string(key) + ": expected a number from " + range + ", got " + it->dump();
        }
        out = it->get<double>();
        return std::nullopt;
    };
    // -1 for slideTime and 0 for hz lie outside the accepted ranges, so after reading they can
    // only mean that the key is absent.
    double start = 0, held = n.held, slide = 0, slideTime = -1, arpStep = n.arpStep, vel = 1;
    double hz = 0;
    for (auto [key, lo, hi, out] :
         {std::tuple{"start", 0.0, 10.0, &start}, std::tuple{"held", 0.0, 10.0, &held},
          std::tuple{"slide", -48.0, 48.0, &slide}, std::tuple{"slide_time", 0.0, 10.0, &slideTime},
          std::tuple{"arp_step", 0.005, 2.0, &arpStep}, std::tuple{"velocity", 0.0, 1.0, &vel},
          std::tuple{"hz", 20.0, 20000.0, &hz}}) {
        if (auto e = number(key, lo, hi, *out)) return e;
    }
    n.start = start;
    n.held = held;
    n.arpStep = arpStep;
    n.velocity = static_cast<float>(vel);
    n.slideTime = static_cast<float>(slideTime);
    // A note wins over hz when both are given. hz may fall between semitones; 880 gives 69 + 12 *
    // 1 = 81.
    if (auto it = j.find("note"); it != j.end()) {
        int midi = 0;
        if (!it->is_string() || !ParseNote(it->get<std::string>(), &midi)) {
            return "note: expected a note such as \"A4\" or \"C#5\", got " + it->dump();
        }
        n.midi = static_cast<float>(midi);
    } else if (hz > 0) {
        n.midi = 69 + 12 * std::log2(static_cast<float>(hz) / 440.0f);
    } else if (layer.tone.wave != Wave::Noise) {
        return "note: a layer needs a \"note\" or \"hz\"";
    } else {
        n.midi = 135;  // noise at full rate
    }
    // The slide is relative to the note: A4 (69) with -12 ends at 57.
    if (slide != 0) n.slideTo = n.midi + static_cast<float>(slide);
    if (auto it = j.find("arpeggio"); it != j.end()) {
        if (!it->is_array() || it->empty()) return "arpeggio: expected a list of semitones";
        for (const auto& s : *it) {
            if (!s.is_number()) return "arpeggio: expected a list of semitones";
            n.arpeggio.push_back(s.get<float>());
        }
    }
    return std::nullopt;
}

std::optional<std::string> ParseEffect(const nlohmann::json& j, Effect& out) {
    if (!j.is_object()) return "expected an object with \"layers\"";
    for (const auto& [key, value] : j.items()) {
        if (key != "layers" && key != "about") return key + ": unknown key";
    }
    auto layers = j.find("layers");
    if (layers == j.end() || !layers->is_array() || layers->empty()) {
        return "layers: expected a list of one or more layers";
    }
    // From here on a bad layer leaves out partly filled, so use it only when no error is returned.
    out = Effect{};
    for (size_t i = 0; i < layers->size(); ++i) {
        EffectLayer layer;
        if (auto e = ReadEffectLayer((*layers)[i], layer)) {
            return "layers[" + std::to_string(i) + "]: " + *e;
        }
        // Must come before the move below empties the layer. One layer at 0 lasting 0.3 s and one
        // at 0.2 lasting 0.25 s give 0.45 s.
        out.length = std::max(out.length, layer.note.start + NoteLength(layer.tone, layer.note));
        out.layers.push_back(std::move(layer));
    }
    return std::nullopt;
}

std::vector<float> RenderEffect(const Effect& effect, uint32_t seed) {
    std::vector<float> out(static_cast<size_t>(std::ceil(effect.length * kSampleRate)) + 1, 0.0f);
    for (size_t i = 0; i < effect.layers.size(); ++i) {
        // Each layer gets a different seed, so that noise layers do not share one random sequence.
        RenderNote(effect.layers[i].tone, effect.layers[i].note,
                   seed + static_cast<uint32_t>(i) * 7919u, out, false);
    }
    return out;
}

}  // namespace vorla::synth
