#pragma once
// What the game hears through: clips by name, sources that play them, and an audio source
// component for scene objects. The host renders the clips from the content's descriptions
// and mixes them; headless it keeps each source's clock without making a sound, so whether
// a source is busy reads the same with and without a sound card.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/component.h"
#include "core/fields.h"

namespace vorla {

class Random;

// A clip of the host's sound bank. The default one is no clip: playing it does nothing.
struct AudioClip {
    int32_t id = -1;
    bool Valid() const { return id >= 0; }
    friend bool operator==(AudioClip, AudioClip) = default;
};

class Audio {
public:
    virtual ~Audio() = default;

    // An invalid clip when the bank has none of that name.
    virtual AudioClip FindClip(std::string_view name) const = 0;
    virtual std::string_view ClipName(AudioClip clip) const = 0;
    // Seconds; 0 for no clip.
    virtual double ClipLength(AudioClip clip) const = 0;

    // Sources are numbered from 0; `label` names one in the trace.
    virtual int CreateSource(std::string_view label) = 0;
    virtual void ReleaseSource(int source) = 0;
    virtual void SetClip(int source, AudioClip clip) = 0;
    virtual void SetVolume(int source, float volume) = 0;
    virtual void SetLoop(int source, bool loop) = 0;
    // The source's own clip from its start; whatever it played before stops.
    virtual void Play(int source) = 0;
    // The clip once at the source's volume, layered over whatever the source plays.
    virtual void PlayOneShot(int source, AudioClip clip) = 0;
    // True while the source's own clip or any of its one-shots still sounds.
    virtual bool IsPlaying(int source) const = 0;

    // Draws for the sound's own choices (which voice, which song). They come from a stream
    // seeded with the run but apart from the match's, so sound never changes how a match
    // goes.
    virtual Random& Rng() = 0;
};

// An audio source on a scene object. Its clip, volume and loop flag stay what was set last;
// without an audio service every call is a quiet no-op.
class AudioSource : public Component {
public:
    static void Describe(Fields<AudioSource>& f);
    ~AudioSource() override;

    // Content sets these at creation; the setters below change them later.
    float volume = 1;
    bool loop = false;

    void OnCreate() override;

    void SetClip(AudioClip c);
    AudioClip Clip() const { return clip_; }
    void SetVolume(float v);
    void SetLoop(bool l);
    void Play();
    void PlayOneShot(AudioClip c);
    bool IsPlaying() const;

private:
    Audio* audio_ = nullptr;
    int source_ = -1;
    AudioClip clip_;
};

}  // namespace vorla
