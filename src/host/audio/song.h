#pragma once
// A song as content: a tempo, a key, a chord per bar and a few tracks of step patterns that
// play chord tones, scale degrees or drum hits on the song's voices. A song is one seamless
// loop of its progression's bars. The format is described in docs/audio.md.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/effect.h"
#include "host/audio/tone.h"

namespace vorla::synth {

// Drum sounds by the letter that plays them in a pattern.
using Kit = std::map<char, EffectLayer>;

struct Echo {
    double delay = 0;  // seconds; 0: none
    float feedback = 0.35f;
    float mix = 0.3f;
};

struct SongTrack {
    std::vector<Tone> tones;
    std::vector<std::pair<int, Note>> notes;  // index into `tones`, note
    Echo echo;
};

struct Song {
    double length = 0;  // seconds of one loop
    double tempo = 100;
    std::vector<SongTrack> tracks;
};

// Reads one drum kit, {"k": LAYER, "s": LAYER, ...}, LAYER as in an effect.
std::optional<std::string> ParseKit(const nlohmann::json& j, Kit& out);
// `kits` are the kits a song may name. Error text is "WHERE: REASON".
std::optional<std::string> ParseSong(const nlohmann::json& j,
                                     const std::map<std::string, Kit>& kits, Song& out);
// Notes [begin, end) of one track, without the echo: pieces of a track render apart so they
// can go to different threads. The piece covers only where its notes sound, from sample
// `offset` of the loop on; it may run past the loop's end, where it wraps round.
struct TrackPiece {
    int64_t offset = 0;
    std::vector<float> samples;
};
TrackPiece RenderTrackNotes(const Song& song, size_t track, size_t begin, size_t end,
                            uint32_t seed);
// Adds a piece into a loop of the song's length, wrapping what runs past its end.
void AddPiece(const TrackPiece& piece, std::vector<float>& loop);
// The track's echo over the sum of its notes.
void ApplyEcho(const Echo& echo, std::vector<float>& samples);
// One track's loop, echo included.
std::vector<float> RenderTrack(const Song& song, size_t track, uint32_t seed);

}  // namespace vorla::synth
