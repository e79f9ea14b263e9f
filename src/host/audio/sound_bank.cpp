/*
 * Reads kits, effects and songs from JSON into a list of clips sorted by name, and turns clips
 * into levelled samples when asked. Load has to succeed first: it fills clips_, which the const
 * methods then only read. Rendering cuts the chosen clips into jobs, runs those on several
 * threads, adds each song's pieces together in a fixed order and levels each clip last.
 */
#include "host/audio/sound_bank.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

namespace vorla {

namespace fs = std::filesystem;

namespace {

// A missing folder gives an empty list. The listing is sorted because directory iteration promises
// no order, and it does not descend, so songs/kits/ is not taken for songs.
std::vector<fs::path> JsonFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// FNV-1a over the name's bytes, so other clips can come and go without changing this one's seed.
// The cast keeps bytes above 127 from being sign-extended where char is signed.
uint32_t NameSeed(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// Brings the clip to its loudness, then rounds off any peak above the ceiling: gently, from
// a knee below it, so no sample ever clips and the loop's seam stays as smooth as the rest.
void Level(std::vector<float>& s, double targetDb) {
    double loud = Loudness(s);
    // Silence measures -inf, which would make the gain infinite and turn zero samples into NaN.
    if (!std::isfinite(loud)) return;
    float gain = static_cast<float>(std::pow(10.0, (targetDb - loud) / 20));
    const float ceiling = static_cast<float>(std::pow(10.0, kPeakCeiling / 20));
    const float knee = ceiling * 0.7f;
    for (float& x : s) {
        float y = x * gain;
        float a = std::fabs(y);
        if (a > knee) {
            // tanh starts with slope 1, so the curve leaves the knee without a corner and flattens
            // towards the ceiling. With the ceiling at 0.841 and the knee at 0.589, a peak of 1.0
            // comes out near 0.823.
            a = knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee));
            y = std::copysign(a, y);
        }
        x = y;
    }
}

// The shared counter hands out each index once, and jobs finish in no fixed order, so a job may
// write only to its own slot. All threads are joined before the return, which lets jobs refer to
// the caller's locals.
void ParallelFor(size_t count, int threads, const std::function<void(size_t)>& job) {
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < count; i = next++)
            job(i);
    };
    // The calling thread counts as one. A count of 0 is raised to 1 to keep the clamp's bounds in
    // order.
    int n = std::clamp(threads, 1, static_cast<int>(std::max<size_t>(1, count)));
    std::vector<std::thread> pool;
    for (int t = 1; t < n; ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& t : pool)
        t.join();
}

}  // namespace

// Prefix sums of the squares make each window's energy one subtraction, whatever its width.
// Windows step by a quarter of their width: 10 samples with w = 8 are measured from 0 and from 2.
double Loudness(const std::vector<float>& s, double window) {
    if (s.empty()) return -INFINITY;
    size_t w =
        std::max<size_t>(1, std::min(s.size(), static_cast<size_t>(window * synth::kSampleRate)));
    size_t hop = std::max<size_t>(1, w / 4);
    std::vector<double> prefix(s.size() + 1, 0.0);
    for (size_t i = 0; i < s.size(); ++i)
        prefix[i + 1] = prefix[i] + static_cast<double>(s[i]) * s[i];
    double best = 0;
    for (size_t start = 0; start + w <= s.size(); start += hop)
        best = std::max(best, (prefix[start + w] - prefix[start]) / static_cast<double>(w));
    return best > 0 ? 10 * std::log10(best) : -INFINITY;
}

double PeakDb(const std::vector<float>& s) {
    float peak = 0;
    for (float x : s)
        peak = std::max(peak, std::fabs(x));
    return peak > 0 ? 20 * std::log10(peak) : -INFINITY;
}

// Kits are read before songs, as ParseSong needs them. The first error ends the load and leaves
// clips_ partly filled and without seeds, so use the bank only after nullopt.
std::optional<ContentError> SoundBank::Load(const fs::path& assetsDir) {
    clips_.clear();
    auto readJson = [](const fs::path& file, nlohmann::json& j) -> std::optional<ContentError> {
        auto text = ReadFile(file);
        if (!text) return ContentError{file.string(), "", "cannot read the file"};
        return ParseJsonText(file.string(), *text, j);
    };
    std::map<std::string, synth::Kit> kits;
    for (const fs::path& file : JsonFiles(assetsDir / "songs" / "kits")) {
        nlohmann::json j;
        if (auto e = readJson(file, j)) return e;
        synth::Kit kit;
        if (auto e = synth::ParseKit(j, kit)) return ContentError{file.string(), "", *e};
        kits[file.stem().string()] = std::move(kit);
    }
    for (const fs::path& file : JsonFiles(assetsDir / "sounds")) {
        nlohmann::json j;
        if (auto e = readJson(file, j)) return e;
        BankClip clip;
        clip.name = file.stem().string();
        if (auto e = synth::ParseEffect(j, clip.effect)) return ContentError{file.string(), "", *e};
        clip.length = clip.effect.length;
        clips_.push_back(std::move(clip));
    }
    for (const fs::path& file : JsonFiles(assetsDir / "songs")) {
        nlohmann::json j;
        if (auto e = readJson(file, j)) return e;
        BankClip clip;
        clip.name = file.stem().string();
        clip.song = true;
        if (auto e = synth::ParseSong(j, kits, clip.music)) {
            return ContentError{file.string(), "", *e};
        }
        clip.length = clip.music.length;
        clips_.push_back(std::move(clip));
    }
    std::sort(clips_.begin(), clips_.end(),
              [](const BankClip& a, const BankClip& b) { return a.name < b.name; });
    // Sorting has put equal names side by side. Stems within one folder differ, so a pair is one
    // effect and one song.
    for (size_t i = 1; i < clips_.size(); ++i) {
        if (clips_[i].name == clips_[i - 1].name) {
            return ContentError{(assetsDir / "songs" / (clips_[i].name + ".json")).string(), "",
                                "a sound of the same name is in sounds/"};
        }
    }
    for (BankClip& c : clips_)
        c.seed = NameSeed(c.name);
    return std::nullopt;
}

int SoundBank::Find(std::string_view name) const {
    for (size_t i = 0; i < clips_.size(); ++i) {
        if (clips_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::vector<float> SoundBank::Render(size_t index) const {
    return std::move(RenderClips({index}, 1).front());
}

std::vector<std::vector<float>> SoundBank::RenderAll(int threads) const {
    std::vector<size_t> all(clips_.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    return RenderClips(all, threads);
}

std::vector<std::vector<float>> SoundBank::RenderClips(const std::vector<size_t>& which,
                                                       int threads) const {
    synth::InitOscillators();
    // A song's notes go out in small batches, so a long pad or a busy arpeggio never leaves
    // the other threads idle at the end.
    constexpr size_t kBatch = 6;
    struct Job {
        size_t slot;  // into `which`
        size_t track;
        size_t begin, end;  // notes
        double cost;
    };
    std::vector<Job> jobs;
    for (size_t w = 0; w < which.size(); ++w) {
        const BankClip& c = clips_[which[w]];
        if (!c.song) {
            jobs.push_back({w, 0, 0, 0, c.length});
            continue;
        }
        for (size_t t = 0; t < c.music.tracks.size(); ++t) {
            const synth::SongTrack& track = c.music.tracks[t];
            // A track of 14 notes gives batches 0 to 6, 6 to 12 and 12 to 18, the last end lying
            // past the notes. An empty track still gets one job.
            for (size_t b = 0; b < std::max<size_t>(1, track.notes.size()); b += kBatch) {
                double cost = 0;
                for (size_t i = b; i < std::min(b + kBatch, track.notes.size()); ++i) {
                    const auto& [tone, note] = track.notes[i];
                    // Each unison copy is rendered in full, hence the factor. The cost only
                    // decides which job starts first.
                    cost += synth::NoteLength(track.tones[static_cast<size_t>(tone)], note) *
                            track.tones[static_cast<size_t>(tone)].unison;
                }
                jobs.push_back({w, t, b, b + kBatch, cost});
            }
        }
    }
    // Dearest first, so the last job to start is a cheap one.
    std::vector<size_t> order(jobs.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return jobs[a].cost > jobs[b].cost; });
    std::vector<synth::TrackPiece> parts(jobs.size());
    ParallelFor(order.size(), threads, [&](size_t k) {
        const Job& j = jobs[order[k]];
        const BankClip& c = clips_[which[j.slot]];
        if (c.song) {
            // All batches of a track share one seed, so it does not depend on how the notes were
            // split; track 2 gets the clip's seed plus 62.
            parts[order[k]] = synth::RenderTrackNotes(
                c.music, j.track, j.begin, j.end, c.seed + static_cast<uint32_t>(j.track) * 31u);
        } else {
            parts[order[k]].samples = synth::RenderEffect(c.effect, c.seed);
        }
    });
    // Parts add up in the order they were listed, whatever thread made them, so the samples
    // are the same for any number of threads.
    std::vector<std::vector<float>> out(which.size());
    size_t k = 0;
    for (size_t w = 0; w < which.size(); ++w) {
        const BankClip& c = clips_[which[w]];
        if (!c.song) {
            out[w] = std::move(parts[k++].samples);
            continue;
        }
        out[w].assign(static_cast<size_t>(std::llround(c.music.length * synth::kSampleRate)), 0);
        for (size_t t = 0; t < c.music.tracks.size(); ++t) {
            // A track is summed apart from the others because its echo has to run over all its
            // notes and nothing else.
            std::vector<float> sum(out[w].size(), 0.0f);
            while (k < jobs.size() && jobs[k].slot == w && jobs[k].track == t)
                synth::AddPiece(parts[k++], sum);
            synth::ApplyEcho(c.music.tracks[t].echo, sum);
            for (size_t i = 0; i < sum.size(); ++i)
                out[w][i] += sum[i];
        }
    }
    ParallelFor(out.size(), threads, [&](size_t w) {
        Level(out[w], clips_[which[w]].song ? kSongLoudness : kEffectLoudness);
    });
    return out;
}

}  // namespace vorla
