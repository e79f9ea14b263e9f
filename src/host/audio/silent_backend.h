#pragma once
// Plays nothing, but keeps each source's clock: a source is busy from its play until its
// clip's length has passed on the game's clock, so the game's choice of a free source goes
// the same way headless as with sound.
#include <functional>
#include <vector>

#include "host/audio/audio_backend.h"

namespace vorla {

class SilentBackend final : public AudioBackend {
public:
    explicit SilentBackend(std::function<double()> now) : now_(std::move(now)) {}
    void SetClips(const std::vector<double>& lengths, std::vector<std::vector<float>>) override {
        lengths_ = lengths;
    }
    void AddSource(int source) override;
    void RemoveSource(int source) override;
    void SetVolume(int, float) override {}
    void SetLoop(int source, bool loop) override;
    void Play(int source, int clip, bool loop, float volume) override;
    void PlayOneShot(int source, int clip, float volume) override;
    bool IsPlaying(int source) const override;
    void SetMuted(bool) override {}

private:
    struct Source {
        bool playing = false;
        bool loop = false;
        double mainEnd = 0;
        double oneShotEnd = 0;
    };
    double Length(int clip) const;
    std::function<double()> now_;
    std::vector<double> lengths_;
    std::vector<Source> sources_;
};

}  // namespace vorla
