/*
 * Plays the game's sounds through OpenAL, on the default sound device or on a loopback device
 * whose mix is pulled into memory. Both factories hand an opened device to Start and return null
 * with a reason if that fails. After SetClips has filled the buffers, a game source number indexes
 * one AL source for its main clip, while one-shots borrow from a shared pool of voices that
 * remember their owner. The al calls act on the process-wide current context that Start sets, not
 * on this object.
 */
#include "host/audio/openal_backend.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "host/audio/dsp.h"

namespace vorla {

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenDevice(std::string* error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        *error = "no sound device";
        return nullptr;
    }
    std::unique_ptr<OpenAlBackend> b(new OpenAlBackend());
    // Start stores the device before anything can fail, so dropping `b` here closes it through the
    // destructor.
    if (!b->Start(device, nullptr, error)) return nullptr;
    return b;
}

std::string OpenAlBackend::DeviceName() const {
    if (device_ == nullptr || loopback_) return {};
    // The full name where OpenAL Soft enumerates every device, else the short one.
    const bool all = alcIsExtensionPresent(device_, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    const ALCchar* name =
        alcGetString(device_, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    return name != nullptr ? name : "";
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenLoopback(int sampleRate, std::string* error) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        *error = "OpenAL has no loopback device";
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    ALCdevice* device = open != nullptr ? open(nullptr) : nullptr;
    if (device == nullptr || !supported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        if (device != nullptr) alcCloseDevice(device);
        *error = "OpenAL cannot render stereo floats into memory";
        return nullptr;
    }
    // Pairs of key and value, ended by a zero. A loopback device has no hardware format to take
    // over, so channels, sample type and rate are spelled out.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    std::unique_ptr<OpenAlBackend> b(new OpenAlBackend());
    b->loopback_ = true;
    b->render_ = alcGetProcAddress(device, "alcRenderSamplesSOFT");
    if (!b->Start(device, attributes, error)) return nullptr;
    return b;
}

bool OpenAlBackend::Start(ALCdevice* device, const ALCint* attributes, std::string* error) {
    device_ = device;
    context_ = alcCreateContext(device, attributes);
    if (context_ == nullptr || alcMakeContextCurrent(context_) == ALC_FALSE) {
        *error = "cannot start OpenAL on the sound device";
        return false;
    }
    // Sounds are not placed in the world: every source plays straight to both ears.
    alDistanceModel(AL_NONE);
    for (Voice& v : voices_) {
        alGenSources(1, &v.al);
        alSourcei(v.al, AL_SOURCE_RELATIVE, AL_TRUE);
    }
    sources_.reserve(64);
    volumes_.reserve(64);
    // alGetError keeps the first error since it was last read, so this one check covers the
    // distance model and all the voices.
    if (alGetError() != AL_NO_ERROR) {
        *error = "OpenAL refused its sources";
        return false;
    }
    return true;
}

// The order matters: AL refuses to delete a buffer still attached to a source, so voices and
// sources go before the buffers. These calls need the context, which must stop being current
// before it is destroyed, and the device closes after its context.
OpenAlBackend::~OpenAlBackend() {
    if (context_ != nullptr) {
        for (Voice& v : voices_) {
            if (v.al != 0) alDeleteSources(1, &v.al);
        }
        for (ALuint s : sources_) {
            if (s != 0) alDeleteSources(1, &s);
        }
        if (!buffers_.empty())
            alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_ != nullptr) alcCloseDevice(device_);
}

void OpenAlBackend::SetClips(const std::vector<double>&, std::vector<std::vector<float>> samples) {
    buffers_.assign(samples.size(), 0);
    if (!samples.empty()) alGenBuffers(static_cast<ALsizei>(samples.size()), buffers_.data());
    std::vector<int16_t> pcm;
    for (size_t i = 0; i < samples.size(); ++i) {
        pcm.resize(samples[i].size());
        for (size_t k = 0; k < pcm.size(); ++k) {
            // The clamp keeps loud samples from wrapping round in 16 bits: 1.5 becomes 1.0 and
            // then 32767, and -1.0 becomes -32767.
            pcm[k] =
                static_cast<int16_t>(std::lround(std::clamp(samples[i][k], -1.0f, 1.0f) * 32767));
        }
        alBufferData(buffers_[i], AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), synth::kSampleRate);
    }
}

void OpenAlBackend::AddSource(int source) {
    size_t i = static_cast<size_t>(source);
    if (i >= sources_.size()) {
        sources_.resize(i + 1, 0);
        volumes_.resize(i + 1, 1.0f);
    }
    alGenSources(1, &sources_[i]);
    alSourcei(sources_[i], AL_SOURCE_RELATIVE, AL_TRUE);
    volumes_[i] = 1.0f;
}

void OpenAlBackend::RemoveSource(int source) {
    size_t i = static_cast<size_t>(source);
    // Voices still sounding for this source are silenced and disowned, else a later source given
    // the same number would count as playing because of them.
    for (Voice& v : voices_) {
        if (v.owner == source) {
            alSourceStop(v.al);
            v.owner = -1;
        }
    }
    if (sources_[i] != 0) alDeleteSources(1, &sources_[i]);
    sources_[i] = 0;
}

void OpenAlBackend::SetVolume(int source, float volume) {
    size_t i = static_cast<size_t>(source);
    volumes_[i] = volume;
    alSourcef(sources_[i], AL_GAIN, volume);
    // One-shots already sounding follow the new volume too, in place of the one they were started
    // with.
    for (Voice& v : voices_) {
        if (v.owner == source) alSourcef(v.al, AL_GAIN, volume);
    }
}

void OpenAlBackend::SetLoop(int source, bool loop) {
    alSourcei(sources_[static_cast<size_t>(source)], AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlBackend::Play(int source, int clip, bool loop, float volume) {
    ALuint s = sources_[static_cast<size_t>(source)];
    // AL does not let a playing source change its buffer, so it stops first.
    alSourceStop(s);
    if (clip < 0 || static_cast<size_t>(clip) >= buffers_.size()) {
        alSourcei(s, AL_BUFFER, 0);
        return;
    }
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffers_[static_cast<size_t>(clip)]));
    alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(s, AL_GAIN, volume);
    alSourcePlay(s);
}

// The search starts after the voice handed out last: with `nextVoice_` at 30, voice 30 busy and 31
// stopped, it returns 31 and wraps `nextVoice_` to 0. When all are playing, the voice returned
// still sounds, so the caller must stop it before use.
int OpenAlBackend::FreeVoice() {
    // A stopped voice first; with all of them busy the oldest one is cut short.
    for (int k = 0; k < kVoices; ++k) {
        int i = (nextVoice_ + k) % kVoices;
        ALint state = AL_STOPPED;
        alGetSourcei(voices_[i].al, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            nextVoice_ = (i + 1) % kVoices;
            return i;
        }
    }
    int i = nextVoice_;
    nextVoice_ = (i + 1) % kVoices;
    return i;
}

void OpenAlBackend::PlayOneShot(int source, int clip, float volume) {
    // Checked before FreeVoice, so an unknown clip cannot cut short a sound that is still playing.
    if (clip < 0 || static_cast<size_t>(clip) >= buffers_.size()) return;
    Voice& v = voices_[FreeVoice()];
    alSourceStop(v.al);
    v.owner = source;
    alSourcei(v.al, AL_BUFFER, static_cast<ALint>(buffers_[static_cast<size_t>(clip)]));
    alSourcef(v.al, AL_GAIN, volume);
    alSourcePlay(v.al);
}

bool OpenAlBackend::IsPlaying(int source) const {
    ALint state = AL_STOPPED;
    alGetSourcei(sources_[static_cast<size_t>(source)], AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return true;
    // A voice keeps its owner after its sound ends, so ownership alone proves nothing and the
    // state is asked for as well.
    for (const Voice& v : voices_) {
        if (v.owner != source) continue;
        alGetSourcei(v.al, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return true;
    }
    return false;
}

void OpenAlBackend::SetMuted(bool muted) {
    // Only the listener's gain changes; sources play on unheard, so IsPlaying answers as before
    // and sound comes back further along.
    alListenerf(AL_GAIN, muted ? 0.0f : 1.0f);
}

void OpenAlBackend::RenderLoopback(float* out, int frames) {
    // Without a loopback device `out` is left untouched. It needs room for two floats per frame.
    if (!loopback_ || render_ == nullptr) return;
    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(render_)(device_, out, frames);
}

}  // namespace vorla
