/*
 * Reads effect recipes from JSON and runs the particles they describe on the CPU. A Step takes one
 * frame's render list: bursts and trails look up their recipe by name and spawn into a fixed pool,
 * then every live particle ages, moves and is written out as an instance for the back end. Live
 * particles fill the front of the pool, below alive_, and dead ones are replaced by the last live
 * one. Recipes have to be set before Step, since an effect with no matching recipe spawns nothing.
 */
#include "host/render/particles.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/particles.h"

namespace vorla::render {

namespace {

using nlohmann::json;

std::optional<ParticleShape> ShapeNamed(const std::string& s) {
    if (s == "puff") return ParticleShape::Puff;
    if (s == "star") return ParticleShape::Star;
    if (s == "spark") return ParticleShape::Spark;
    if (s == "coin") return ParticleShape::Coin;
    return std::nullopt;
}

std::optional<Color> ColorFrom(const json& j) {
    if (!j.is_string()) return std::nullopt;
    const std::string s = j.get<std::string>();
    // Takes just the seven-character form, so "#fff" is refused. "#ff8000" reads as 0xff8000 and
    // splits into 255, 128 and 0, giving about 1, 0.5 and 0.
    if (s.size() != 7 || s[0] != '#') return std::nullopt;
    unsigned v = 0;
    std::istringstream in(s.substr(1));
    in >> std::hex >> v;
    if (in.fail()) return std::nullopt;
    return Color(static_cast<float>((v >> 16) & 255) / 255.0f,
                 static_cast<float>((v >> 8) & 255) / 255.0f, static_cast<float>(v & 255) / 255.0f);
}

}  // namespace

// Returns nothing on success and the error text on failure, stopping at the first problem. Keys
// left out of an effect keep the defaults of EffectRecipe, and an unknown key is an error, so a
// misspelt one does not pass silently.
std::optional<std::string> ParseEffectRecipes(const std::string& file, const std::string& text,
                                              std::vector<EffectRecipe>& out) {
    // Parsing with exceptions off yields a discarded value for broken JSON, which the next line
    // turns into an error.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return file + ": 1: not a JSON object";
    std::vector<EffectRecipe> recipes;
    for (const auto& [name, j] : doc.items()) {
        const std::string where = file + ": " + name + ": ";
        if (!j.is_object()) return where + "an effect is an object";
        EffectRecipe r;
        r.name = name;
        for (const auto& [key, v] : j.items()) {
            auto number = [&](float& f) -> std::optional<std::string> {
                if (!v.is_number() || !std::isfinite(v.get<double>()))
                    return where + key + " must be a number";
                f = v.get<float>();
                return std::nullopt;
            };
            // Set by the plain number keys and returned once after the chain; the other branches
            // return their errors directly.
            std::optional<std::string> err;
            if (key == "trail") {
                if (!v.is_boolean()) return where + "trail must be true or false";
                r.trail = v.get<bool>();
            } else if (key == "count") {
                if (!v.is_number_integer() || v.get<int>() < 1 || v.get<int>() > 256)
                    return where + "count must be a whole number from 1 to 256";
                r.count = v.get<int>();
            } else if (key == "rate") {
                err = number(r.rate);
            } else if (key == "lifetime") {
                err = number(r.lifetime);
                // A particle with no lifetime would be removed in the same Step that spawned it,
                // before it was drawn.
                if (!err && r.lifetime <= 0) err = where + "lifetime must be above 0";
            } else if (key == "speed") {
                if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                    return where + "speed must be [min, max]";
                r.speedMin = v[0].get<float>();
                r.speedMax = v[1].get<float>();
            } else if (key == "size") {
                if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                    return where + "size must be [start, end]";
                r.sizeStart = v[0].get<float>();
                r.sizeEnd = v[1].get<float>();
            } else if (key == "upward") {
                err = number(r.upward);
            } else if (key == "gravity") {
                err = number(r.gravity);
            } else if (key == "drag") {
                err = number(r.drag);
            } else if (key == "spin") {
                err = number(r.spin);
            } else if (key == "rise") {
                err = number(r.rise);
            } else if (key == "colors") {
                // An empty list is refused because Spawn takes an index modulo the list's size;
                // the same holds for shapes.
                if (!v.is_array() || v.empty()) return where + "colors must be a list";
                // Drops the default white, so the effect uses just the listed colours.
                r.colors.clear();
                for (const auto& c : v) {
                    auto col = ColorFrom(c);
                    if (!col) return where + "colors are written #rrggbb";
                    r.colors.push_back(*col);
                }
            } else if (key == "shapes") {
                if (!v.is_array() || v.empty()) return where + "shapes must be a list";
                r.shapes.clear();
                for (const auto& s : v) {
                    auto shape = s.is_string() ? ShapeNamed(s.get<std::string>()) : std::nullopt;
                    if (!shape) return where + "shapes are puff, star, spark or coin";
                    r.shapes.push_back(*shape);
                }
            } else {
                return where + "unknown key " + key;
            }
            if (err) return err;
        }
        recipes.push_back(std::move(r));
    }
    // Assigned once the whole text has passed, so on any error the caller's old recipes stay in
    // place.
    out = std::move(recipes);
    return std::nullopt;
}

std::optional<std::string> LoadEffectRecipes(const std::filesystem::path& file,
                                             std::vector<EffectRecipe>& out) {
    std::ifstream in(file);
    if (!in) return file.string() + ": 1: cannot be read";
    std::ostringstream text;
    text << in.rdbuf();
    return ParseEffectRecipes(file.string(), text.str(), out);
}

ParticleSystem::ParticleSystem() {
    // The pool is created at full size and never grows; alive_ tells how much of it is in use.
    particles_.resize(kCapacity);
    instances_.reserve(kCapacity);
    // More than a hint: Step treats this capacity as the limit on trails running at once.
    trails_.reserve(64);
}

// The pointer leads into recipes_, so it holds until SetRecipes replaces them. If a name occurs
// twice, the first wins.
const EffectRecipe* ParticleSystem::Find(std::string_view name) const {
    for (const auto& r : recipes_) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

// A xorshift generator; its state must never be 0, or it would stay 0. The low 24 bits fit a float
// exactly, so the result lies in [0, 1) and never rounds up to 1.
float ParticleSystem::Random01() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ & 0xFFFFFF) / static_cast<float>(0x1000000);
}

void ParticleSystem::Spawn(const EffectRecipe& r, Vec3 at, bool fromTrail) {
    // With the pool full, new particles are dropped without notice and the live ones carry on.
    if (alive_ >= particles_.size()) return;
    Particle& p = particles_[alive_++];
    const float yaw = Random01() * 6.2831853f;
    // The vertical part of the direction. With upward 0.5 a burst ranges from 0 to 1, while a
    // trail's narrower spread gives 0.35 to 0.65; with upward 1 it is 1 for both.
    const float up = r.upward + (1 - r.upward) * (Random01() * 2 - 1) * (fromTrail ? 0.3f : 1);
    // The horizontal share that makes the direction unit length. The clamp avoids the root of a
    // negative number when a recipe's upward lies outside 0 to 1.
    const float side = std::sqrt(std::fmax(0.0f, 1 - up * up));
    const float speed = r.speedMin + (r.speedMax - r.speedMin) * Random01();
    p.position = at + Vec3(0, r.rise, 0);
    // Spreads trail particles up to 0.2 to each side, so they do not start on a single line.
    if (fromTrail) p.position += Vec3(Random01() - 0.5f, 0, Random01() - 0.5f) * 0.4f;
    p.velocity = Vec3(std::cos(yaw) * side, up, std::sin(yaw) * side) * speed;
    p.age = 0;
    // Lives vary from 75% to 125% of the recipe's, so a burst does not vanish all at once.
    p.life = r.lifetime * (0.75f + 0.5f * Random01());
    p.size0 = r.sizeStart * (0.8f + 0.4f * Random01());
    p.size1 = r.sizeEnd;
    p.gravity = r.gravity;
    p.drag = r.drag;
    p.rotation = Random01() * 6.2831853f;
    p.spin = r.spin * kDeg2Rad * (Random01() < 0.5f ? -1.0f : 1.0f);
    // Scales the random number to the list: with 3 colours, 0.7 gives 2.1 and so index 2.
    p.color = r.colors[static_cast<size_t>(Random01() * static_cast<float>(r.colors.size())) %
                       r.colors.size()];
    p.shape = r.shapes[static_cast<size_t>(Random01() * static_cast<float>(r.shapes.size())) %
                       r.shapes.size()];
}

// The order matters: spawning comes first, so new particles are moved and written out in this same
// call.
void ParticleSystem::Step(const RenderList& list) {
    const float dt = list.dt;
    for (const BurstItem& b : list.bursts) {
        const EffectRecipe* r = Find(b.source->effect);
        // A burst naming a trail recipe is ignored, as is a trail naming a burst recipe below.
        if (r == nullptr || r->trail) continue;
        for (int i = 0; i < r->count; ++i)
            Spawn(*r, b.position, false);
    }
    for (auto& c : trails_)
        c.fed = false;
    for (const TrailItem& t : list.trails) {
        const EffectRecipe* r = Find(t.source->effect);
        if (r == nullptr || !r->trail) continue;
        TrailClock* clock = nullptr;
        for (auto& c : trails_) {
            if (c.source == t.source) clock = &c;
        }
        if (clock == nullptr) {
            // At the limit a new trail waits, and gets a clock in a later frame once one is free.
            if (trails_.size() == trails_.capacity()) continue;
            trails_.push_back({t.source, 0, false});
            clock = &trails_.back();
        }
        clock->fed = true;
        // Carries fractions of a particle between frames. At rate 20 and dt 0.016 each frame adds
        // 0.32, so the fourth reaches 1.28, spawns one and keeps 0.28.
        clock->owed += r->rate * dt;
        for (; clock->owed >= 1; clock->owed -= 1)
            Spawn(*r, t.position, true);
    }
    // A trail that stopped emitting (or whose object is gone) gives its clock back.
    for (size_t i = 0; i < trails_.size();) {
        if (trails_[i].fed) {
            ++i;
        } else {
            // The last clock takes this place, and i stays put so that it is checked next.
            trails_[i] = trails_.back();
            trails_.pop_back();
        }
    }
    instances_.clear();
    for (size_t i = 0; i < alive_;) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // Moves the last live particle into the gap; i does not advance, since that one has
            // not been stepped yet. Draw order can change as a result.
            p = particles_[--alive_];
            continue;
        }
        p.velocity.y -= p.gravity * dt;
        // Clamped so that strong drag over a long frame stops the particle instead of reversing
        // it: drag 2 with dt 0.6 would otherwise give -0.2.
        p.velocity *= std::fmax(0.0f, 1 - p.drag * dt);
        p.position += p.velocity * dt;
        // A floor just above y = 0: the particle is set back on it and bounces up with 30% of its
        // vertical speed.
        if (p.position.y < 0.02f) {
            p.position.y = 0.02f;
            p.velocity.y = std::fabs(p.velocity.y) * 0.3f;
        }
        p.rotation += p.spin * dt;
        const float t = p.age / p.life;
        ParticleInstance& out = instances_.emplace_back();
        out.position = p.position;
        // Pop in fast, shrink toward the end size, fade over the last third.
        out.size = (p.size0 + (p.size1 - p.size0) * t) * std::fmin(1.0f, t * 10 + 0.3f);
        out.color = p.color;
        // Replaces the recipe colour's alpha. It stays 1 until t is 2/3, then falls: at t = 0.8 it
        // is 0.6.
        out.color.a = std::fmin(1.0f, (1 - t) * 3);
        out.shape = static_cast<float>(p.shape);
        out.rotation = p.rotation;
        ++i;
    }
}

}  // namespace vorla::render
