#pragma once
// Every clip of the game, described in the assets: effects in sounds/*.json, songs in
// songs/*.json with their drum kits in songs/kits/*.json; a clip is named by its file's stem.
// Loading only reads the descriptions (a clip's length is known from them), so a headless
// run never pays for rendering; a window renders the whole bank once at start-up.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/effect.h"
#include "host/audio/song.h"
#include "host/scene/content.h"

namespace vorla {

struct BankClip {
    std::string name;
    bool song = false;  // songs loop; effects play once
    double length = 0;
    synth::Effect effect;
    synth::Song music;
    uint32_t seed = 0;
};

// Levels every clip is brought to, in dBFS. Loudness is the loudest 400 ms of a clip (the
// whole clip when shorter), as RMS; songs sit well under the effects so effects read over
// the music.
inline constexpr double kEffectLoudness = -16;
inline constexpr double kSongLoudness = -22;
inline constexpr double kPeakCeiling = -1.5;

class SoundBank {
public:
    // A folder without sounds/ and songs/ gives an empty bank.
    std::optional<ContentError> Load(const std::filesystem::path& assetsDir);

    const std::vector<BankClip>& Clips() const { return clips_; }
    // Index of the clip of that name, or -1.
    int Find(std::string_view name) const;

    // One clip's samples (mono, synth::kSampleRate), levelled.
    std::vector<float> Render(size_t index) const;
    // Every clip, spread over up to `threads` threads; the samples do not depend on how many.
    std::vector<std::vector<float>> RenderAll(int threads) const;

private:
    std::vector<std::vector<float>> RenderClips(const std::vector<size_t>& which,
                                                int threads) const;
    std::vector<BankClip> clips_;
};

// RMS in dBFS of the loudest window of `window` seconds; -inf for silence.
double Loudness(const std::vector<float>& samples, double window = 0.4);
double PeakDb(const std::vector<float>& samples);

}  // namespace vorla
