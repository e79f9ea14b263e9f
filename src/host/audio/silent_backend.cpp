/*
 * Works out from clip lengths and the clock it was given whether a source would still be sounding:
 * Play and PlayOneShot store end times, and IsPlaying compares them with the present.
 */
#include "host/audio/silent_backend.h"

#include <algorithm>

namespace vorla {

double SilentBackend::Length(int clip) const {
    return clip >= 0 && static_cast<size_t>(clip) < lengths_.size()
               ? lengths_[static_cast<size_t>(clip)]
               : 0.0;
}

void SilentBackend::AddSource(int source) {
    if (static_cast<size_t>(source) >= sources_.size()) {
        sources_.resize(static_cast<size_t>(source) + 1);
    }
    sources_[static_cast<size_t>(source)] = Source{};
}

void SilentBackend::RemoveSource(int source) {
    sources_[static_cast<size_t>(source)] = Source{};
}

void SilentBackend::SetLoop(int source, bool loop) {
    // Clearing the loop falls back on the end set by Play: a 2 s clip looped from 10 s and
    // released at 15 s is over at once, its end being 12.
    sources_[static_cast<size_t>(source)].loop = loop;
}

void SilentBackend::Play(int source, int clip, bool loop, float) {
    Source& s = sources_[static_cast<size_t>(source)];
    s.playing = clip >= 0 && Length(clip) > 0;
    s.loop = loop;
    s.mainEnd = now_() + Length(clip);
}

void SilentBackend::PlayOneShot(int source, int clip, float) {
    Source& s = sources_[static_cast<size_t>(source)];
    // The latest end wins, so a short one-shot does not shorten the wait for a longer one.
    s.oneShotEnd = std::max(s.oneShotEnd, now_() + Length(clip));
}

bool SilentBackend::IsPlaying(int source) const {
    const Source& s = sources_[static_cast<size_t>(source)];
    double now = now_();
    return (s.playing && (s.loop || now < s.mainEnd)) || now < s.oneShotEnd;
}

}  // namespace vorla
