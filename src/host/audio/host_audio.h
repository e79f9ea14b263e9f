#pragma once
// The audio service the game sees: clips by name, sources, and a trace line for every sound
// and every change of the music, over whichever back end the run chose. A looping source is
// music to the trace (`music` lines); everything else is an effect (`sound` lines).
#include <memory>
#include <string>
#include <vector>

#include "core/audio.h"
#include "core/random.h"
#include "core/registry.h"
#include "core/trace.h"
#include "host/audio/audio_backend.h"
#include "host/audio/sound_bank.h"

namespace vorla {

class Runtime;

class HostAudio final : public Audio {
public:
    // `bank` gives the clips' names and lengths; `samples` (empty headless) what they sound
    // like.
    HostAudio(const SoundBank& bank, std::vector<std::vector<float>> samples,
              std::unique_ptr<AudioBackend> backend, Trace& trace, uint64_t seed);

    AudioClip FindClip(std::string_view name) const override;
    std::string_view ClipName(AudioClip clip) const override;
    double ClipLength(AudioClip clip) const override;
    int CreateSource(std::string_view label) override;
    void ReleaseSource(int source) override;
    void SetClip(int source, AudioClip clip) override;
    void SetVolume(int source, float volume) override;
    void SetLoop(int source, bool loop) override;
    void Play(int source) override;
    void PlayOneShot(int source, AudioClip clip) override;
    bool IsPlaying(int source) const override;
    Random& Rng() override { return rng_; }

    // Silence while the app is in the background; sources keep their state.
    void SetMuted(bool muted);
    // Moves every source to another back end. Meant for before the first frame, while
    // nothing plays yet: what plays is not carried over.
    void UseBackend(std::unique_ptr<AudioBackend> backend, std::vector<std::vector<float>> samples);
    AudioBackend& Backend() { return *backend_; }

private:
    struct Source {
        std::string label;
        AudioClip clip;
        float volume = 1;
        bool loop = false;
        bool alive = false;
        bool started = false;  // played since its clip was set
    };
    bool Valid(int source) const;
    void TraceMusic(const Source& s, bool start);

    std::vector<std::string> names_;
    std::vector<double> lengths_;
    std::unique_ptr<AudioBackend> backend_;
    Trace& trace_;
    Random rng_;
    std::vector<Source> sources_;
    bool muted_ = false;
};

enum class AudioOutput { Silent, Device };

// Registers the audio source component with the content.
void RegisterAudioComponents(ComponentRegistry& registry);

// Publishes the audio service on the runtime. With `Device` the first frame (so only once a
// window is up) renders the bank and opens the sound device, falling back to silence with a
// log line when there is none.
std::unique_ptr<HostAudio> InstallAudio(Runtime& rt, const SoundBank& bank, AudioOutput output,
                                        uint64_t seed);

}  // namespace vorla
