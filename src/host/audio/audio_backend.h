#pragma once
// What actually makes (or does not make) the sound under the traced front end. Sources and
// clips are plain numbers the front end hands out; a back end never sees a name.
#include <string>
#include <vector>

namespace vorla {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Once, before any source plays: every clip's length in seconds and, where the back end
    // sounds, its samples (mono, synth::kSampleRate).
    virtual void SetClips(const std::vector<double>& lengths,
                          std::vector<std::vector<float>> samples) = 0;
    virtual void AddSource(int source) = 0;
    virtual void RemoveSource(int source) = 0;
    virtual void SetVolume(int source, float volume) = 0;
    virtual void SetLoop(int source, bool loop) = 0;
    // clip < 0 stops the source.
    virtual void Play(int source, int clip, bool loop, float volume) = 0;
    virtual void PlayOneShot(int source, int clip, float volume) = 0;
    virtual bool IsPlaying(int source) const = 0;
    virtual void SetMuted(bool muted) = 0;
    // The sound card's name, for the log; empty for a back end without one.
    virtual std::string DeviceName() const { return {}; }
};

}  // namespace vorla
