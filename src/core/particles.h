#pragma once
// A particle effect on a scene object. A burst effect ("CoinCollect", "BloodExplosion") plays
// once each time it is asked to, and by default each time its object is activated, so a
// pooled effect plays whenever the pool hands it out. A trail ("FogTrail") emits while
// `emitting` is on, from wherever its object is.
#include <cstdint>
#include <string>

#include "core/component.h"
#include "core/fields.h"

namespace vorla {

class ParticleEffect : public Component {
public:
    std::string effect;
    bool playOnActivate = true;
    bool emitting = false;

    static void Describe(Fields<ParticleEffect>& f) {
        f.Add("Effect", &ParticleEffect::effect);
        f.Add("PlayOnActivate", &ParticleEffect::playOnActivate);
        f.Add("Emitting", &ParticleEffect::emitting);
    }

    void OnActivated() override {
        if (playOnActivate) Play();
    }
    void Play() { ++plays_; }
    uint64_t Plays() const { return plays_; }
    // The renderer's side: the plays since it last asked, each one burst to start.
    uint64_t TakeNewPlays() {
        const uint64_t n = plays_ - taken_;
        taken_ = plays_;
        return n;
    }

private:
    uint64_t plays_ = 0;
    uint64_t taken_ = 0;
};

}  // namespace vorla
