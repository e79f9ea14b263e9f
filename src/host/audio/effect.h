#pragma once
// A sound effect as content: a few layered notes, each on its own tone, e.g.
//     {"layers": [{"wave": "triangle", "note": "B5", "held": 0.06, "release": 0.25,
//                  "arpeggio": [0, 5], "arp_step": 0.07}]}
// The keys are listed in docs/audio.md.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/tone.h"

namespace vorla::synth {

struct EffectLayer {
    Tone tone;
    Note note;
};

struct Effect {
    std::vector<EffectLayer> layers;
    double length = 0;  // seconds, every layer's release included
};

// One layer object: tone keys and note keys together.
std::optional<std::string> ReadEffectLayer(const nlohmann::json& j, EffectLayer& layer);
// Error text is "WHERE: REASON", WHERE naming the layer and key.
std::optional<std::string> ParseEffect(const nlohmann::json& j, Effect& out);
std::vector<float> RenderEffect(const Effect& effect, uint32_t seed);

}  // namespace vorla::synth
