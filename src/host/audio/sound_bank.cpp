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
    if (!std::isfinite(loud)) return;
    float gain = static_cast<float>(std::pow(10.0, (targetDb - loud) / 20));
    const float ceiling = static_cast<float>(std::pow(10.0, kPeakCeiling / 20));
    const float knee = ceiling * 0.7f;
    for (float& x : s) {
        float y = x * gain;
        float a = std::fabs(y);
        if (a > knee) {
            a = knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee));
            y = std::copysign(a, y);
        }
        x = y;
    }
}

void ParallelFor(size_t count, int threads, const std::function<void(size_t)>& job) {
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < count; i = next++)
            job(i);
    };
    int n = std::clamp(threads, 1, static_cast<int>(std::max<size_t>(1, count)));
    std::vector<std::thread> pool;
    for (int t = 1; t < n; ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& t : pool)
        t.join();
}

}  // namespace

double Loudness(const std::vector<float>& s, double window) {
    if (s.empty()) return -INFINITY;
    size_t w = std::min(s.size(), static_cast<size_t>(window * synth::kSampleRate));
    size_t hop = std::max<size_t>(1, w / 4);
    double best = 0;
    for (size_t start = 0; start + w <= s.size(); start += hop) {
        double sum = 0;
        for (size_t i = start; i < start + w; ++i)
            sum += static_cast<double>(s[i]) * s[i];
        best = std::max(best, sum / static_cast<double>(w));
    }
    return best > 0 ? 10 * std::log10(best) : -INFINITY;
}

double PeakDb(const std::vector<float>& s) {
    float peak = 0;
    for (float x : s)
        peak = std::max(peak, std::fabs(x));
    return peak > 0 ? 20 * std::log10(peak) : -INFINITY;
}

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
    synth::InitOscillators();
    const BankClip& c = clips_[index];
    std::vector<float> s =
        c.song ? synth::RenderSong(c.music, c.seed) : synth::RenderEffect(c.effect, c.seed);
    Level(s, c.song ? kSongLoudness : kEffectLoudness);
    return s;
}

std::vector<std::vector<float>> SoundBank::RenderAll(int threads) const {
    synth::InitOscillators();
    // Songs are the long ones: their tracks are jobs of their own, so no thread waits on a
    // whole song while the others sit idle.
    struct Job {
        size_t clip;
        size_t track;  // for songs
    };
    std::vector<Job> jobs;
    for (size_t i = 0; i < clips_.size(); ++i) {
        if (clips_[i].song) {
            for (size_t t = 0; t < clips_[i].music.tracks.size(); ++t)
                jobs.push_back({i, t});
        } else {
            jobs.push_back({i, 0});
        }
    }
    // Longest first, so the last job to start is a short one.
    auto cost = [&](const Job& j) {
        const BankClip& c = clips_[j.clip];
        return c.song ? static_cast<double>(c.music.tracks[j.track].notes.size()) * 0.3 : c.length;
    };
    std::stable_sort(jobs.begin(), jobs.end(),
                     [&](const Job& a, const Job& b) { return cost(a) > cost(b); });
    std::vector<std::vector<float>> parts(jobs.size());
    ParallelFor(jobs.size(), threads, [&](size_t k) {
        const Job& j = jobs[k];
        const BankClip& c = clips_[j.clip];
        parts[k] = c.song ? synth::RenderTrack(c.music, j.track,
                                               c.seed + static_cast<uint32_t>(j.track) * 31u)
                          : synth::RenderEffect(c.effect, c.seed);
    });
    // Tracks add up in their own order, as RenderSong adds them, so both give the same samples.
    std::vector<std::vector<size_t>> partsOf(clips_.size());
    for (size_t k = 0; k < jobs.size(); ++k) {
        auto& list = partsOf[jobs[k].clip];
        if (list.size() <= jobs[k].track) list.resize(jobs[k].track + 1);
        list[jobs[k].track] = k;
    }
    std::vector<std::vector<float>> out(clips_.size());
    for (size_t c = 0; c < clips_.size(); ++c) {
        for (size_t k : partsOf[c]) {
            if (out[c].empty()) {
                out[c] = std::move(parts[k]);
            } else {
                for (size_t i = 0; i < out[c].size(); ++i)
                    out[c][i] += parts[k][i];
            }
        }
    }
    ParallelFor(out.size(), threads,
                [&](size_t i) { Level(out[i], clips_[i].song ? kSongLoudness : kEffectLoudness); });
    return out;
}

}  // namespace vorla
