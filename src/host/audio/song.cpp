/*
 * Turns a song described in JSON into timed notes, and those notes into samples for a loop.
 * ParseSong gathers the settings in a Context and lets ReadTrack expand each track's step patterns
 * over the chord progression; the kits it is given come from ParseKit. To render a track,
 * RenderTrackNotes makes a piece from a range of notes, AddPiece folds it into the loop, and
 * ApplyEcho comes last because it has to hear the whole track. Parse errors travel back as text,
 * with each level putting its place in front; an empty result means success.
 */
#include "host/audio/song.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vorla::synth {

namespace {

using Json = nlohmann::json;
using Error = std::optional<std::string>;

struct Scale {
    const char* name;
    int steps[7];
};
constexpr Scale kScales[] = {{"major", {0, 2, 4, 5, 7, 9, 11}},
                             {"minor", {0, 2, 3, 5, 7, 8, 10}},
                             {"dorian", {0, 2, 3, 5, 7, 9, 10}},
                             {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
                             {"lydian", {0, 2, 4, 6, 7, 9, 11}}};

// Rounds down where plain division would round toward zero, so steps below the root land in the
// octave beneath: -1 over 7 gives -1, not 0. `b` must be positive.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// What a song's tracks share while their patterns become notes.
struct Context {
    int root = 60;
    const Scale* scale = &kScales[0];
    int stepsPerBar = 16;
    double stepLength = 0.15;
    double swing = 0;
    std::vector<std::vector<int>> progression;  // chord degrees (0-based) per bar
    std::map<std::string, Tone> voices;
    const Kit* kit = nullptr;

    // `step` counts scale degrees from the root and may be negative. With root 60 in major, step 9
    // is octave 1 and index 2, so 60 + 4 + 12 = 76, and step -1 gives 60 + 11 - 12 = 59.
    int ScaleMidi(int step) const {
        int octave = FloorDiv(step, 7);
        return root + scale->steps[step - octave * 7] + 12 * octave;
    }
    // The bar is shared evenly among its chords: with two chords in 16 steps, step 7 gives 7 * 2 /
    // 16 = 0 and step 8 gives 1. Neither the progression nor a bar may be empty, which ParseSong
    // ensures.
    int ChordDegree(int bar, int step) const {
        const auto& chords = progression[static_cast<size_t>(bar) % progression.size()];
        size_t i = static_cast<size_t>(step) * chords.size() / static_cast<size_t>(stepsPerBar);
        return chords[i];
    }
    // The chord's four tones (triad plus seventh) from its root, in scale order.
    int ChordTone(int degree, int index) const { return ScaleMidi(degree + 2 * index); }
    // Seconds from the start of the song. Swing delays the odd steps by a fraction of a step: at
    // 0.15 s a step and swing 0.5, step 1 starts at 0.225 s instead of 0.15 s.
    double StepStart(int bar, int step) const {
        double t = (bar * stepsPerBar + step) * stepLength;
        return step % 2 == 1 ? t + swing * stepLength : t;
    }
};

// "_5", "^3", "8": a chord tone; false when the token is none.
bool ChordToneToken(const std::string& token, int* index, int* octaves) {
    size_t i = 0;
    *octaves = 0;
    for (; i < token.size() && (token[i] == '_' || token[i] == '^'); ++i)
        *octaves += token[i] == '^' ? 1 : -1;
    std::string rest = token.substr(i);
    static const std::map<std::string, std::pair<int, int>> kTones = {
        {"1", {0, 0}}, {"3", {1, 0}}, {"5", {2, 0}}, {"7", {3, 0}}, {"8", {0, 1}}};
    auto it = kTones.find(rest);
    if (it == kTones.end()) return false;
    *index = it->second.first;
    *octaves += it->second.second;
    return true;
}

// "b3", "#4", "_5", "^1", "12": a scale degree with its accidental; false when none.
bool DegreeToken(const std::string& token, int* step, int* semitones) {
    size_t i = 0;
    int octaves = 0, accidental = 0;
    for (; i < token.size(); ++i) {
        if (token[i] == '_')
            --octaves;
        else if (token[i] == '^')
            ++octaves;
        else if (token[i] == 'b')
            --accidental;
        else if (token[i] == '#')
            ++accidental;
        else
            break;
    }
    // One or two digits must follow the marks. "^b3" gives step 2 + 7 = 9 and -1 semitone; the
    // accidental shifts the scale's own note, so in minor "b3" lies a semitone below the minor
    // third.
    if (i == token.size() || token.size() - i > 2) return false;
    int degree = 0;
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') return false;
        degree = degree * 10 + token[i] - '0';
    }
    if (degree < 1 || degree > 15) return false;
    *step = degree - 1 + 7 * octaves;
    *semitones = accidental;
    return true;
}

// Bar lines separate just as spaces do, and repeated separators make no empty tokens.
std::vector<std::string> Tokens(const std::string& pattern) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : pattern) {
        if (c == ' ' || c == '|') {
            if (!cur.empty()) out.push_back(cur), cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Checks the settings and the pattern lengths first, then walks the progression step by step,
// checking each token as it becomes notes. After an error `track` may be partly filled, so the
// caller must drop it.
Error ReadTrack(const Json& j, const Context& ctx, SongTrack& track) {
    static const std::set<std::string> kKeys = {"voice",   "play", "octave", "patterns",
                                                "gain_db", "gate", "echo",   "about"};
    if (!j.is_object()) return "expected an object";
    for (const auto& [key, value] : j.items()) {
        if (!kKeys.count(key)) return key + ": unknown key";
    }
    auto play = j.find("play");
    static const std::set<std::string> kPlays = {"bass", "chord", "arp", "melody", "drums"};
    if (play == j.end() || !play->is_string() || !kPlays.count(play->get<std::string>())) {
        return "play: expected bass, chord, arp, melody or drums";
    }
    const std::string how = play->get<std::string>();
    const bool drums = how == "drums";
    int voiceIndex = -1;
    if (!drums) {
        auto v = j.find("voice");
        if (v == j.end() || !v->is_string()) return "voice: expected the name of a voice";
        auto it = ctx.voices.find(v->get<std::string>());
        if (it == ctx.voices.end()) return "voice: no voice \"" + v->get<std::string>() + "\"";
        track.tones.push_back(it->second);
        voiceIndex = 0;
    } else if (ctx.kit == nullptr) {
        return "play: drums need the song's \"kit\"";
    }
    int octave = j.value("octave", 0);
    if (octave < -4 || octave > 4) return "octave: expected -4 to 4";
    double gainDb = j.value("gain_db", 0.0);
    double gate = j.value("gate", 0.9);
    if (gate <= 0 || gate > 1) return "gate: expected more than 0 and at most 1";
    // Decibels to a linear factor: 0 dB gives 1, -20 dB gives 0.1.
    float gain = static_cast<float>(std::pow(10.0, gainDb / 20));
    if (auto e = j.find("echo"); e != j.end()) {
        if (!e->is_object() || !e->contains("steps")) return "echo: expected {\"steps\": N, ...}";
        track.echo.delay = e->value("steps", 0.0) * ctx.stepLength;
        track.echo.feedback = e->value("feedback", 0.35f);
        track.echo.mix = e->value("mix", 0.3f);
        if (track.echo.feedback < 0 || track.echo.feedback > 0.8f) {
            return "echo: feedback: expected 0 to 0.8";
        }
    }
    auto patterns = j.find("patterns");
    if (patterns == j.end() || !patterns->is_array() || patterns->empty()) {
        return "patterns: expected a list of step patterns, one per bar";
    }
    std::vector<std::vector<std::string>> bars;
    for (size_t p = 0; p < patterns->size(); ++p) {
        const Json& pj = (*patterns)[p];
        if (!pj.is_string()) return "patterns[" + std::to_string(p) + "]: expected a string";
        bars.push_back(Tokens(pj.get<std::string>()));
        // tokenAt relies on this length, as it indexes by step without a check.
        if (static_cast<int>(bars.back().size()) != ctx.stepsPerBar) {
            return "patterns[" + std::to_string(p) + "]: expected " +
                   std::to_string(ctx.stepsPerBar) + " steps, got " +
                   std::to_string(bars.back().size());
        }
    }

    // Patterns repeat for as long as the progression lasts: two patterns over four bars play 0, 1,
    // 0, 1. Patterns beyond the number of bars are not played.
    const int barCount = static_cast<int>(ctx.progression.size());
    const int total = barCount * ctx.stepsPerBar;
    auto tokenAt = [&](int s) -> const std::string& {
        int bar = s / ctx.stepsPerBar;
        return bars[static_cast<size_t>(bar) % bars.size()]
                   [static_cast<size_t>(s % ctx.stepsPerBar)];
    };
    auto where = [&](int s) {
        int bar = s / ctx.stepsPerBar;
        return "patterns[" + std::to_string(bar % static_cast<int>(bars.size())) + "] step " +
               std::to_string(s % ctx.stepsPerBar + 1) + ": ";
    };
    for (int s = 0; s < total; ++s) {
        const std::string& token = tokenAt(s);
        // A hold is counted by the note before it, further down; one with no note to extend is a
        // rest, as is a hold in a drum track.
        if (token == "." || token == "-") continue;
        const int bar = s / ctx.stepsPerBar, step = s % ctx.stepsPerBar;
        int holds = 1;
        // Holds run across bar lines but stop at the end of the song. With 0.15 s steps and gate
        // 0.9, "5 - -" is held for 3 * 0.15 * 0.9 = 0.405 s.
        while (!drums && s + holds < total && tokenAt(s + holds) == "-")
            ++holds;
        Note note;
        note.start = ctx.StepStart(bar, step);
        note.held = holds * ctx.stepLength * gate;
        // A little more weight on the beats gives the patterns their pulse.
        float accent = step % 4 == 0 ? 1.0f : step % 2 == 0 ? 0.88f : 0.78f;
        note.velocity = gain * accent;
        // Taken at the note's first step, so a note held over a chord change keeps the earlier
        // chord.
        const int degree = ctx.ChordDegree(bar, step);
        if (drums) {
            // Letters in one token sound together. A capital plays at full strength, a small
            // letter at 0.7.
            for (char c : token) {
                char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                auto it = ctx.kit->find(lower);
                if (it == ctx.kit->end()) {
                    return where(s) + "no drum \"" + std::string(1, c) + "\" in the kit";
                }
                track.tones.push_back(it->second.tone);
                // The kit's own note is the base: the hit takes its start and the track's gain
                // from here, while the beat accent and the held length worked out above do not
                // apply.
                Note hit = it->second.note;
                hit.start = note.start;
                hit.velocity *= gain * (c == lower ? 0.7f : 1.0f);
                track.notes.emplace_back(static_cast<int>(track.tones.size()) - 1, hit);
            }
        } else if (how == "chord") {
            if (token != "x") return where(s) + "expected x, - or ., got \"" + token + "\"";
            // Each tone goes to the octave nearest the track's centre, so chords move by
            // small steps from one to the next.
            const int centre = ctx.root + 12 * octave + 6;
            // The window is exactly one octave, from the shifted root up to but not including the
            // next, so each tone has a single place in it. With root 60 in major and octave 0,
            // degree 4 gives 67, 71 and 74, and 74 folds down to 62.
            for (int i = 0; i < 3; ++i) {
                int midi = ctx.ChordTone(degree, i);
                while (midi < centre - 6)
                    midi += 12;
                while (midi >= centre + 6)
                    midi -= 12;
                Note n = note;
                n.midi = static_cast<float>(midi);
                n.velocity *= 0.6f;
                track.notes.emplace_back(voiceIndex, n);
            }
        } else if (how == "melody") {
            int sc = 0, semis = 0;
            if (!DegreeToken(token, &sc, &semis)) {
                return where(s) + "expected a scale degree such as 3, ^1, _5 or b7, got \"" +
                       token + "\"";
            }
            // Melody degrees count from the key's root, not the chord's, so they stay put while
            // the chords change.
            note.midi = static_cast<float>(ctx.ScaleMidi(sc) + semis + 12 * octave);
            track.notes.emplace_back(voiceIndex, note);
        } else {
            // Bass and arp are read alike: tones of the current chord, not folded into one octave
            // as chords are.
            int index = 0, octs = 0;
            if (!ChordToneToken(token, &index, &octs)) {
                return where(s) + "expected a chord tone such as 1, 3, 5, 7, 8, _5 or ^3, got \"" +
                       token + "\"";
            }
            note.midi = static_cast<float>(ctx.ChordTone(degree, index) + 12 * (octave + octs));
            track.notes.emplace_back(voiceIndex, note);
        }
    }
    return std::nullopt;
}

}  // namespace

Error ParseKit(const Json& j, Kit& out) {
    if (!j.is_object()) return "expected an object of drums by letter";
    out.clear();
    for (const auto& [key, value] : j.items()) {
        if (key == "about") continue;
        // ReadTrack lowers pattern letters before the lookup and uses their case for loudness, so
        // a drum named by a capital could not be found.
        if (key.size() != 1 || key[0] < 'a' || key[0] > 'z') {
            return key + ": a drum's name is one lower-case letter";
        }
        EffectLayer layer;
        if (auto e = ReadEffectLayer(value, layer)) return key + ": " + *e;
        out[key[0]] = std::move(layer);
    }
    return std::nullopt;
}

// The order of the steps matters: the step length needs the tempo and the steps per bar, and the
// tracks need all the settings before them. After an error `out` may be half filled.
Error ParseSong(const Json& j, const std::map<std::string, Kit>& kits, Song& out) {
    static const std::set<std::string> kKeys = {"about", "tempo", "swing",       "steps_per_bar",
                                                "root",  "scale", "progression", "voices",
                                                "kit",   "tracks"};
    if (!j.is_object()) return "expected an object";
    for (const auto& [key, value] : j.items()) {
        if (!kKeys.count(key)) return key + ": unknown key";
    }
    Context ctx;
    out = Song{};
    auto tempo = j.find("tempo");
    if (tempo == j.end() || !tempo->is_number() || tempo->get<double>() < 40 ||
        tempo->get<double>() > 220) {
        return "tempo: expected beats per minute from 40 to 220";
    }
    out.tempo = tempo->get<double>();
    ctx.stepsPerBar = j.value("steps_per_bar", 16);
    if (ctx.stepsPerBar < 4 || ctx.stepsPerBar > 32 || ctx.stepsPerBar % 4 != 0) {
        return "steps_per_bar: expected 4 to 32, a multiple of 4";
    }
    // A bar has four beats, so a beat has `stepsPerBar` / 4 steps: at tempo 100, 16 steps a bar
    // make 0.6 / 4 = 0.15 s each and 12 make 0.2 s.
    ctx.stepLength = 60.0 / out.tempo / (ctx.stepsPerBar / 4);
    ctx.swing = j.value("swing", 0.0);
    if (ctx.swing < 0 || ctx.swing > 0.5) return "swing: expected 0 to 0.5";
    if (auto r = j.find("root");
        r == j.end() || !r->is_string() || !ParseNote(r->get<std::string>(), &ctx.root)) {
        return "root: expected the key's root note such as \"F3\"";
    }
    if (auto sc = j.find("scale"); sc != j.end()) {
        // Cleared so that a name matching no scale shows up as null; when the key is absent, the
        // default of major stays.
        ctx.scale = nullptr;
        for (const Scale& s : kScales) {
            if (sc->is_string() && sc->get<std::string>() == s.name) ctx.scale = &s;
        }
        if (ctx.scale == nullptr)
            return "scale: expected major, minor, dorian, mixolydian or lydian";
    }
    auto prog = j.find("progression");
    if (prog == j.end() || !prog->is_array() || prog->empty()) {
        return "progression: expected a list of chord degrees, one per bar";
    }
    for (size_t b = 0; b < prog->size(); ++b) {
        const Json& entry = (*prog)[b];
        std::vector<int> chords;
        for (const Json& d : entry.is_array() ? entry : Json::array({entry})) {
            if (!d.is_number_integer() || d.get<int>() < 1 || d.get<int>() > 7) {
                return "progression[" + std::to_string(b) +
                       "]: expected a degree 1 to 7 or a list of them";
            }
            chords.push_back(d.get<int>() - 1);
        }
        // ChordDegree would read outside an empty list.
        if (chords.empty()) return "progression[" + std::to_string(b) + "]: empty bar";
        ctx.progression.push_back(chords);
    }
    if (auto v = j.find("voices"); v != j.end()) {
        if (!v->is_object()) return "voices: expected an object of tones by name";
        for (const auto& [name, tj] : v->items()) {
            Tone tone;
            if (!tj.is_object()) return "voices." + name + ": expected an object";
            if (auto e = ReadTone(tj, tone)) return "voices." + name + ": " + *e;
            ctx.voices[name] = tone;
        }
    }
    if (auto k = j.find("kit"); k != j.end()) {
        if (!k->is_string() || !kits.count(k->get<std::string>())) {
            return "kit: no drum kit " + k->dump();
        }
        ctx.kit = &kits.at(k->get<std::string>());
    }
    auto tracks = j.find("tracks");
    if (tracks == j.end() || !tracks->is_array() || tracks->empty()) {
        return "tracks: expected a list of tracks";
    }
    for (size_t t = 0; t < tracks->size(); ++t) {
        SongTrack track;
        if (auto e = ReadTrack((*tracks)[t], ctx, track)) {
            return "tracks[" + std::to_string(t) + "]: " + *e;
        }
        out.tracks.push_back(std::move(track));
    }
    // Neither swing nor ringing notes lengthen the loop; AddPiece folds what runs over the end
    // back to the start. Four bars of 16 steps at 0.15 s last 9.6 s.
    out.length = static_cast<double>(ctx.progression.size()) * ctx.stepsPerBar * ctx.stepLength;
    return std::nullopt;
}

// Renders the notes from `begin` up to but not including `end`, which is cut to the number of
// notes; an empty range gives an empty piece. The samples cover just the span in which these notes
// sound, starting at `offset` in the song, and may run past the song's end.
TrackPiece RenderTrackNotes(const Song& song, size_t index, size_t begin, size_t end,
                            uint32_t seed) {
    const SongTrack& track = song.tracks[index];
    end = std::min(end, track.notes.size());
    TrackPiece piece;
    if (begin >= end) return piece;
    double from = INFINITY, to = 0;
    for (size_t i = begin; i < end; ++i) {
        const auto& [tone, note] = track.notes[i];
        from = std::min(from, note.start);
        to = std::max(to, note.start + NoteLength(track.tones[static_cast<size_t>(tone)], note));
    }
    piece.offset = std::llround(from * kSampleRate);
    piece.samples.assign(
        static_cast<size_t>(std::ceil(to * kSampleRate)) + 2 - static_cast<size_t>(piece.offset),
        0.0f);
    for (size_t i = begin; i < end; ++i) {
        const auto& [tone, note] = track.notes[i];
        // Seeded by the note's place in the whole track, so a track rendered in several ranges
        // gives each note the same seed as one rendered in one go.
        RenderNote(track.tones[static_cast<size_t>(tone)], note,
                   seed + 104729u * static_cast<uint32_t>(i + 1), piece.samples, false,
                   piece.offset);
    }
    return piece;
}

void AddPiece(const TrackPiece& piece, std::vector<float>& loop) {
    if (loop.empty()) return;
    const size_t size = loop.size();
    // The piece wraps as often as it needs: in a loop of 10, a piece of 5 at offset 8 goes to 8,
    // 9, 0, 1 and 2. Samples are added, so pieces can overlap.
    size_t at = static_cast<size_t>(piece.offset) % size;
    for (float x : piece.samples) {
        loop[at] += x;
        if (++at == size) at = 0;
    }
}

void ApplyEcho(const Echo& echo, std::vector<float>& out) {
    if (echo.delay <= 0 || out.empty()) return;
    // The echo runs round the loop, so the repeats of the last bar land in the first.
    const size_t size = out.size();
    const size_t d = static_cast<size_t>(std::llround(echo.delay * kSampleRate)) % size;
    std::vector<float> wet(size, 0.0f);
    float level = echo.mix;
    // Four repeats, read from the dry track and gathered in `wet` so that none is echoed again.
    // Mix 0.3 and feedback 0.35 give levels of about 0.3, 0.105, 0.037 and 0.013; in a loop of 100
    // samples with `d` 30 the shifts are 30, 60, 90 and 20. A delay of whole loops makes `d` 0 and
    // adds nothing.
    for (size_t k = 1; k <= 4 && d > 0; ++k, level *= echo.feedback) {
        size_t shift = (k * d) % size;
        for (size_t i = 0; i + shift < size; ++i)
            wet[i + shift] += level * out[i];
        for (size_t i = size - shift; i < size; ++i)
            wet[i + shift - size] += level * out[i];
    }
    for (size_t i = 0; i < size; ++i)
        out[i] += wet[i];
}

// The buffer has the length of the loop, not of the notes, so tails are already wrapped to the
// start when the echo is added.
std::vector<float> RenderTrack(const Song& song, size_t index, uint32_t seed) {
    std::vector<float> out(static_cast<size_t>(std::llround(song.length * kSampleRate)), 0.0f);
    AddPiece(RenderTrackNotes(song, index, 0, song.tracks[index].notes.size(), seed), out);
    ApplyEcho(song.tracks[index].echo, out);
    return out;
}

}  // namespace vorla::synth
