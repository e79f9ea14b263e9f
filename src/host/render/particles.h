#pragma once
// The particle effects: recipes read from content, and a fixed pool of particles that bursts
// and trails spawn into. Particles are looks only; they use their own generator so that a
// window and a headless run of the same match stay the same game.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/math.h"
#include "host/render/render_list.h"

namespace vorla::render {

enum class ParticleShape : uint8_t { Puff, Star, Spark, Coin };

struct EffectRecipe {
    std::string name;
    bool trail = false;
    int count = 12;   // a burst's particles
    float rate = 20;  // a trail's particles per second
    float lifetime = 0.6f;
    float speedMin = 1, speedMax = 3;
    float upward = 0.5f;  // how much the spray leans up (0: all around, 1: straight up)
    float gravity = 0;
    float drag = 2;
    float sizeStart = 0.3f, sizeEnd = 0.1f;
    float spin = 0;  // degrees per second, either way
    float rise = 0;  // start height above the effect's object
    std::vector<Color> colors{Color::White()};
    std::vector<ParticleShape> shapes{ParticleShape::Puff};
};

// Reads the recipes; on a bad file, the error is "FILE: WHERE: REASON".
std::optional<std::string> LoadEffectRecipes(const std::filesystem::path& file,
                                             std::vector<EffectRecipe>& out);
std::optional<std::string> ParseEffectRecipes(const std::string& file, const std::string& text,
                                              std::vector<EffectRecipe>& out);

// What the back end draws for one particle.
struct ParticleInstance {
    Vec3 position;
    float size = 0;
    Color color;
    float shape = 0;
    float rotation = 0;  // radians
    float pad0 = 0, pad1 = 0;
};

class ParticleSystem {
public:
    static constexpr size_t kCapacity = 4096;

    ParticleSystem();
    void SetRecipes(std::vector<EffectRecipe> recipes) { recipes_ = std::move(recipes); }
    const EffectRecipe* Find(std::string_view name) const;

    // Starts the frame's bursts, feeds the trails, moves everything by dt, and writes what
    // is alive into the instance list.
    void Step(const RenderList& list);
    const std::vector<ParticleInstance>& Instances() const { return instances_; }
    size_t Alive() const { return alive_; }

private:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0, life = 1;
        float size0 = 0, size1 = 0;
        float gravity = 0, drag = 0;
        float rotation = 0, spin = 0;
        Color color;
        ParticleShape shape = ParticleShape::Puff;
    };
    struct TrailClock {
        const void* source = nullptr;
        float owed = 0;
        bool fed = false;
    };

    void Spawn(const EffectRecipe& r, Vec3 at, bool fromTrail);
    float Random01();

    std::vector<EffectRecipe> recipes_;
    std::vector<Particle> particles_;
    size_t alive_ = 0;
    std::vector<ParticleInstance> instances_;
    std::vector<TrailClock> trails_;
    uint32_t state_ = 0x9E3779B9u;
};

}  // namespace vorla::render
