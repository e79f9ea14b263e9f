#pragma once
// OpenAL Soft: every clip a buffer, every game source an AL source, and a fixed set of
// voices for one-shots layered over a source. OpenAL mixes on its own thread; the calls here
// only hand it commands, so the game thread never waits on the mix.
#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <string>
#include <vector>

#include "host/audio/audio_backend.h"

namespace vorla {

class OpenAlBackend final : public AudioBackend {
public:
    // The default output device, or null with the reason in `error` when there is none.
    static std::unique_ptr<OpenAlBackend> OpenDevice(std::string* error);
    // A device that plays into memory: RenderLoopback pulls the mix. Needs no sound card.
    static std::unique_ptr<OpenAlBackend> OpenLoopback(int sampleRate, std::string* error);
    ~OpenAlBackend() override;

    void SetClips(const std::vector<double>& lengths,
                  std::vector<std::vector<float>> samples) override;
    void AddSource(int source) override;
    void RemoveSource(int source) override;
    void SetVolume(int source, float volume) override;
    void SetLoop(int source, bool loop) override;
    void Play(int source, int clip, bool loop, float volume) override;
    void PlayOneShot(int source, int clip, float volume) override;
    bool IsPlaying(int source) const override;
    void SetMuted(bool muted) override;
    std::string DeviceName() const override;

    // Loopback only: the next `frames` stereo frames of the mix, interleaved floats.
    void RenderLoopback(float* out, int frames);

private:
    static constexpr int kVoices = 32;
    struct Voice {
        ALuint al = 0;
        int owner = -1;
    };
    OpenAlBackend() = default;
    bool Start(ALCdevice* device, const ALCint* attributes, std::string* error);
    int FreeVoice();

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool loopback_ = false;
    void* render_ = nullptr;  // alcRenderSamplesSOFT
    std::vector<ALuint> buffers_;
    std::vector<ALuint> sources_;  // by game source; 0 when free
    std::vector<float> volumes_;
    Voice voices_[kVoices];
    int nextVoice_ = 0;
};

}  // namespace vorla
