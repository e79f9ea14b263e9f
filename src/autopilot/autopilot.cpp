#include "autopilot/autopilot.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <string_view>

#include "actors/radar_view.h"
#include "core/animation.h"
#include "core/component.h"
#include "core/engine.h"
#include "core/input.h"
#include "core/navigation.h"
#include "core/physics.h"
#include "core/scene_object.h"

namespace vorla {

namespace {

constexpr double kReplanSeconds = 0.25;
constexpr float kCornerReached = 0.35f;
// Nearer than this to where it heads, the thumb lets go rather than jitter on the spot.
constexpr float kStickRest = 1e-4f;
// An unsteady thumb drifts rather than shakes: each drift holds this long.
constexpr double kWobbleSeconds = 0.15;

// As views, so that a tag of another length is told apart without comparing characters: the
// autopilot asks about every object every frame.
bool IsPickupTag(std::string_view tag) {
    return tag == "Coin" || tag == "Key" || tag.starts_with("Booster_");
}

float Flat(Vec3 a, Vec3 b) {
    float dx = a.x - b.x;
    float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Seen from above, which side of the line a to b the point p lies on.
float Side(Vec3 a, Vec3 b, Vec3 p) {
    return (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
}

bool InTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 p) {
    const float d1 = Side(a, b, p);
    const float d2 = Side(b, c, p);
    const float d3 = Side(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// The ground is sampled this far apart over the largest map a level may have.
constexpr float kGroundStep = 3.0f;
constexpr float kGroundReach = 64.0f;
// Ground this near the seeker counts as seen even behind its back.
constexpr float kGroundAround = 1.5f;
// Past this, ground unseen for longer is no more worth a visit.
constexpr double kStaleSeconds = 30.0;

// The mesh points of the ground round a start, as the sweep samples them. The matches of a map
// in one process start from the same place on the same mesh, and laying the ground out is a
// couple of thousand mesh look-ups, so the last few layouts are kept by the mesh's key and the
// start's exact bits.
struct GroundLayout {
    uint64_t mesh = 0;
    std::array<uint32_t, 3> from{};
    std::vector<Vec3> places;
};
constexpr size_t kKeptLayouts = 32;

void LayGround(Navigation& nav, Vec3 from, std::vector<Vec3>& places) {
    places.clear();
    const int steps = static_cast<int>(kGroundReach / kGroundStep);
    for (int i = -steps; i <= steps; ++i) {
        for (int j = -steps; j <= steps; ++j) {
            Vec3 at = from + Vec3(static_cast<float>(i) * kGroundStep, 0,
                                  static_cast<float>(j) * kGroundStep);
            NavMeshHit hit;
            if (!nav.SamplePosition(at, &hit, kGroundStep * 0.5f, kAllAreas)) continue;
            places.push_back(hit.position);
        }
    }
}

const std::vector<Vec3>& GroundPlaces(Navigation& nav, Vec3 from) {
    thread_local std::vector<GroundLayout> kept;
    thread_local std::vector<Vec3> unkept;
    const uint64_t mesh = nav.MeshKey();
    if (mesh == 0) {
        LayGround(nav, from, unkept);
        return unkept;
    }
    const std::array<uint32_t, 3> bits = {std::bit_cast<uint32_t>(from.x),
                                          std::bit_cast<uint32_t>(from.y),
                                          std::bit_cast<uint32_t>(from.z)};
    for (const GroundLayout& g : kept) {
        if (g.mesh == mesh && g.from == bits) return g.places;
    }
    if (kept.size() >= kKeptLayouts) kept.erase(kept.begin());
    GroundLayout& g = kept.emplace_back();
    g.mesh = mesh;
    g.from = bits;
    LayGround(nav, from, g.places);
    return g.places;
}
// How much a unit of walking weighs against a second of not having looked.
constexpr float kWalkCost = 0.4f;
// A remembered place reached without the hider in view: it has gone.
constexpr float kPlaceReached = 1.0f;

static_assert(RadarView::kVertexCount == 10, "the cone's fan has ten points");

// The seeking autopilot's sweep runs every frame over every place of the ground, eight
// triangles each: on a processor with AVX2 the loop takes eight places at a time instead of
// four. Only the width changes: the same single-precision products and differences (no fused
// multiply-add), so every place comes out as it does with SSE2.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones) && !defined(__SANITIZE_ADDRESS__)
#define VORLA_WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef VORLA_WIDE_LOOP
#define VORLA_WIDE_LOOP
#endif

// Marks the places nearer than kGroundAround to `from`, as Flat would measure them. The
// squared distance is compared with the squared reach, which runs without a square root per
// place and decides every float alike: sqrt is correctly rounded, and no float lies between
// (1.5 - 2^-24)^2 and 2.25, where a rounded root below 1.5 and a square below 2.25 could part.
static_assert(kGroundAround == 1.5f, "the reasoning above is for a reach of 1.5");
VORLA_WIDE_LOOP void SweepAround(Vec3 from, const float* gx, const float* gz, int32_t* swept,
                                 size_t n) {
    constexpr float kReach2 = kGroundAround * kGroundAround;
    for (size_t i = 0; i < n; ++i) {
        const float dx = gx[i] - from.x;
        const float dz = gz[i] - from.z;
        swept[i] = dx * dx + dz * dz < kReach2 ? 1 : 0;
    }
}

// Marks the places inside any triangle of the fan (apex cone[0], rim cone[1..count-1]).
VORLA_WIDE_LOOP void SweepFan(const Vec3* cone, int count, const float* gx, const float* gz,
                              int32_t* swept, size_t n) {
    for (int k = 1; k + 1 < count; ++k) {
        const Vec3 a = cone[0];
        const Vec3 b = cone[k];
        const Vec3 c = cone[k + 1];
        const float abx = b.x - a.x, abz = b.z - a.z;
        const float bcx = c.x - b.x, bcz = c.z - b.z;
        const float cax = a.x - c.x, caz = a.z - c.z;
        for (size_t i = 0; i < n; ++i) {
            const float px = gx[i], pz = gz[i];
            const float d1 = abx * (pz - a.z) - abz * (px - a.x);
            const float d2 = bcx * (pz - b.z) - bcz * (px - b.x);
            const float d3 = cax * (pz - c.z) - caz * (px - c.x);
            const int32_t negative = int32_t{d1 < 0} | int32_t{d2 < 0} | int32_t{d3 < 0};
            const int32_t positive = int32_t{d1 > 0} | int32_t{d2 > 0} | int32_t{d3 > 0};
            swept[i] |= 1 ^ (negative & positive);
        }
    }
}

}  // namespace

const Autopilot::View& Autopilot::Look() {
    View& v = view_;
    v.player = nullptr;
    v.seekers.clear();
    v.hiders.clear();
    v.pickups.clear();
    Physics& physics = rt_.Service<Physics>();
    const int enemy = physics.NameToLayer("Enemy");
    const int playerLayer = physics.NameToLayer("Player");
    ObserveAll(enemy, playerLayer);
    v.hiding = v.player != nullptr && enemy >= 0 && v.player->layer == enemy;
    return v;
}

void Autopilot::ObserveAll(int enemy, int playerLayer) {
    for (SceneObject* o : rt_.ActiveObjects()) {
        // Most of a level is walls and floor, which no look here is about: telling them apart
        // first keeps the call, and the look's setting up, off them.
        if (o->layer != enemy && o->layer != playerLayer && std::string_view(o->tag) != "Player" &&
            !IsPickupTag(o->tag)) {
            continue;
        }
        Observe(*o, enemy, playerLayer);
    }
}

Animator* Autopilot::AnimatorOf(const SceneObject& o) {
    // Looked up once per object: a component search every frame for every actor adds up. The
    // animator's liveness tells a cached entry from one left by a freed object or component
    // at the same address.
    auto it = animators_.find(&o);
    if (it != animators_.end()) {
        if (auto life = it->second.life.lock(); life && life->alive) return it->second.animator;
    }
    // An object without one is remembered too, with its own liveness and how many
    // components it had: it is asked about every frame, and components are only ever added.
    if (it != animators_.end() && it->second.animator == nullptr &&
        it->second.components == o.Components().size()) {
        if (auto life = it->second.life.lock(); life && life->alive) return nullptr;
    }
    Animator* found = o.GetComponent<Animator>();
    if (found != nullptr) {
        animators_[&o] = {found->Life(), found, 0};
    } else {
        animators_[&o] = {o.Life(), nullptr, o.Components().size()};
    }
    return found;
}

void Autopilot::Observe(SceneObject& o, int enemy, int playerLayer) {
    View& v = view_;
    const bool player = std::string_view(o.tag) == "Player";
    if (player && v.player == nullptr) {
        v.player = &o;
    } else if (o.layer == playerLayer && AnimatorOf(o) != nullptr) {
        v.seekers.push_back(&o);
    } else if (IsPickupTag(o.tag)) {
        v.pickups.push_back(o.Position());
    }
    if (o.layer != enemy || player) return;
    Animator* anim = AnimatorOf(o);
    if (anim == nullptr) return;
    const auto known = std::lower_bound(dead_.begin(), dead_.end(), &o);
    const bool knownDead = known != dead_.end() && *known == &o;
    if (anim->CurrentState() == "Die") {
        if (!knownDead) dead_.insert(known, &o);
    } else if (!knownDead) {
        v.hiders.push_back(&o);
    }
}

void Autopilot::Step(InputEvents& input) {
    input_ = &input;
    const View& v = Look();
    if (v.player == nullptr) {
        Stick(0, 0);
        return;
    }
    if (v.hiding) {
        Hide(v);
    } else {
        Seek(v);
    }
}

void Autopilot::Seek(const View& v) {
    if (knowledge_ == MatchPlan::Knowledge::Honest) {
        SeekAsPerson(v);
        return;
    }
    Vec3 from = v.player->Position();
    if (rt_.Time() >= nextPlan_) {
        nextPlan_ = rt_.Time() + kReplanSeconds;
        path_.clear();
        const SceneObject* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (const SceneObject* h : v.hiders) {
            float d = Flat(from, h->Position());
            if (d < bestDistance) {
                bestDistance = d;
                best = h;
            }
        }
        // Where no path leads, straight at the hider.
        if (best != nullptr &&
            !rt_.Service<Navigation>().CalculatePath(from, best->Position(), kAllAreas, &path_)) {
            path_.assign(1, best->Position());
        }
    }
    Follow(from);
}

bool Autopilot::LookThroughCone(const SceneObject& player) {
    // Searched for again only when the player or the scene's make-up changed: the search
    // looks at every component under the player.
    const uint64_t structure = SceneObject::StructureEpoch();
    if (radarOf_ != &player || radarEpoch_ != structure || !radarLife_.lock()) {
        const RadarView* found = player.GetComponentInChildren<RadarView>();
        radarOf_ = &player;
        radarEpoch_ = structure;
        radar_ = found;
        radarLife_ = found != nullptr ? std::weak_ptr<Liveness>(found->Life()) : player.Life();
    }
    const RadarView* radar = radar_;
    if (radar == nullptr || !radar->Object().ActiveInHierarchy() || radar->GetMesh() == nullptr)
        return false;
    const auto& drawn = radar->DrawnVertices();
    // What Convert does for each point, with the cone's placement walked up its parents once.
    const SceneObject& cone = radar->Object();
    const PointTransform place(cone.Position(), cone.Rotation(), cone.LossyScale());
    for (int i = 0; i < kFanPoints; ++i)
        cone_[i] = place(drawn[i]);
    return true;
}

bool Autopilot::InCone(Vec3 p) const {
    for (int k = 1; k + 1 < kFanPoints; ++k) {
        if (InTriangle(cone_[0], cone_[k], cone_[k + 1], p)) return true;
    }
    return false;
}

void Autopilot::MapGround(Vec3 from) {
    mapped_ = true;
    ground_.clear();
    for (const Vec3& at : GroundPlaces(rt_.Service<Navigation>(), from))
        ground_.push_back({at, -kStaleSeconds, false});
    groundX_.clear();
    groundZ_.clear();
    for (const Ground& g : ground_) {
        groundX_.push_back(g.at.x);
        groundZ_.push_back(g.at.z);
    }
    swept_.assign(ground_.size(), 0);
}

void Autopilot::SweepGround(Vec3 from, bool lit, double now) {
    // The very sums Flat and InCone make, in the same order, so each place comes out as they
    // would have it; only every triangle is tried for every place instead of stopping at the
    // first that holds it, which lets the loops run without a branch.
    const size_t n = ground_.size();
    const float* gx = groundX_.data();
    const float* gz = groundZ_.data();
    int32_t* swept = swept_.data();
    SweepAround(from, gx, gz, swept, n);
    if (lit) SweepFan(cone_.data(), kFanPoints, gx, gz, swept, n);
    for (size_t i = 0; i < n; ++i) {
        if (swept[i] != 0) ground_[i].seen = now;
    }
}

int Autopilot::GroundToExplore(Vec3 from) {
    const double now = rt_.Time();
    int best = -1;
    float bestScore = -std::numeric_limits<float>::max();
    for (size_t i = 0; i < ground_.size(); ++i) {
        const Ground& g = ground_[i];
        if (g.unreachable) continue;
        const float stale = static_cast<float>(std::min(now - g.seen, kStaleSeconds));
        const float score = stale - kWalkCost * Flat(from, g.at);
        if (score > bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void Autopilot::HeadFor(Vec3 from, Vec3 to) {
    path_.clear();
    if (!rt_.Service<Navigation>().CalculatePath(from, to, kAllAreas, &path_)) path_.assign(1, to);
}

void Autopilot::SeekAsPerson(const View& v) {
    const Vec3 from = v.player->Position();
    const double now = rt_.Time();
    if (!mapped_) MapGround(from);
    const bool lit = LookThroughCone(*v.player);

    // A hider that died is gone from the living list; it is forgotten with it.
    std::erase_if(known_, [&v](const Sighting& s) {
        return std::find(v.hiders.begin(), v.hiders.end(), s.hider) == v.hiders.end();
    });
    for (Sighting& s : known_)
        s.inView = false;
    if (lit) {
        for (const SceneObject* h : v.hiders) {
            if (!InCone(h->Position())) continue;
            auto it = std::find_if(known_.begin(), known_.end(),
                                   [h](const Sighting& s) { return s.hider == h; });
            if (it == known_.end()) {
                known_.push_back({h, h->Position(), true});
            } else {
                it->at = h->Position();
                it->inView = true;
            }
        }
    }
    SweepGround(from, lit, now);
    // Where it last saw a hider and finds nobody, the hider has moved on.
    std::erase_if(known_, [from](const Sighting& s) {
        return !s.inView && Flat(s.at, from) < kPlaceReached;
    });

    if (now >= nextPlan_) {
        nextPlan_ = now + kReplanSeconds;
        const Sighting* chase = nullptr;
        float nearest = std::numeric_limits<float>::max();
        for (const Sighting& s : known_) {
            const float d = Flat(from, s.at);
            if (d < nearest) {
                nearest = d;
                chase = &s;
            }
        }
        if (chase != nullptr) {
            HeadFor(from, chase->at);
        } else {
            if (exploring_ >= 0 && ground_[exploring_].seen > exploringSince_) exploring_ = -1;
            if (exploring_ < 0) {
                exploring_ = GroundToExplore(from);
                exploringSince_ = now;
            }
            if (exploring_ < 0) {
                path_.clear();
            } else {
                Navigation& nav = rt_.Service<Navigation>();
                const Vec3 to = ground_[exploring_].at;
                path_.clear();
                if (!nav.CalculatePath(from, to, kAllAreas, &path_) || path_.empty() ||
                    Flat(path_.back(), to) > kGroundAround) {
                    // Ground the seeker cannot walk to (a path that stops short is no way
                    // there) is no place to explore.
                    ground_[exploring_].unreachable = true;
                    exploring_ = -1;
                    path_.clear();
                    nextPlan_ = now;
                }
            }
        }
    }
    Follow(from);
}

void Autopilot::Hide(const View& v) {
    Vec3 from = v.player->Position();
    if (v.seekers.empty()) {
        Stick(0, 0);
        return;
    }
    if (rt_.Time() >= nextPlan_) {
        nextPlan_ = rt_.Time() + kReplanSeconds * 2;
        Navigation& nav = rt_.Service<Navigation>();
        Physics& physics = rt_.Service<Physics>();
        LayerMask walls = physics.GetMask({"Default"});
        // Candidates: a ring around the hider and the pickups near it; the best is far from
        // the nearest seeker, out of every seeker's sight behind a wall, and not a long run
        // away. A map may send several seekers.
        std::vector<std::pair<Vec3, float>>& candidates = candidates_;
        candidates.clear();
        for (int i = 0; i < 16; ++i) {
            float a = static_cast<float>(i) * 6.2831853f / 16.0f;
            candidates.push_back({from + Vec3(std::cos(a) * 6.0f, 0, std::sin(a) * 6.0f), 0.0f});
        }
        for (Vec3 p : v.pickups) {
            if (Flat(p, from) < 10.0f) candidates.push_back({p, 3.0f});
        }
        // The points on the mesh first; then each seeker's lines of sight to all of them as
        // one fan.
        std::vector<std::pair<Vec3, float>>& points = points_;
        points.clear();
        for (auto [point, bonus] : candidates) {
            NavMeshHit hit;
            if (!nav.SamplePosition(point, &hit, 2.0f, kAllAreas)) continue;
            point = hit.position;
            points.push_back({point, bonus});
        }
        const bool canCover = walls != 0;
        covered_.assign(points.size(), canCover ? 1 : 0);
        if (canCover) {
            eyeLines_.resize(points.size());
            sightHits_.resize(points.size());
            for (size_t i = 0; i < points.size(); ++i)
                eyeLines_[i] = points[i].first + Vec3(0, 1, 0);
            for (const SceneObject* seeker : v.seekers) {
                physics.LinecastFan(seeker->Position() + Vec3(0, 1, 0), eyeLines_, sightHits_,
                                    walls, QueryTriggers::Ignore);
                for (size_t i = 0; i < points.size(); ++i) {
                    if (sightHits_[i].collider == nullptr) covered_[i] = 0;
                }
            }
        }
        float bestScore = -std::numeric_limits<float>::max();
        Vec3 best = from;
        for (size_t i = 0; i < points.size(); ++i) {
            const auto [point, bonus] = points[i];
            float nearest = std::numeric_limits<float>::max();
            for (const SceneObject* seeker : v.seekers)
                nearest = std::min(nearest, Flat(point, seeker->Position()));
            float score = std::min(nearest, 20.0f) - 0.5f * Flat(point, from) + bonus;
            if (covered_[i] != 0) score += 4.0f;
            if (score > bestScore) {
                bestScore = score;
                best = point;
            }
        }
        path_.clear();
        if (!nav.CalculatePath(from, best, kAllAreas, &path_)) {
            path_.assign(1, best);
        }
    }
    Follow(from);
}

void Autopilot::Follow(Vec3 from) {
    while (!path_.empty() && Flat(path_.front(), from) < kCornerReached)
        path_.erase(path_.begin());
    if (path_.empty()) {
        Stick(0, 0);
        return;
    }
    Vec3 to = path_.front();
    Stick(to.x - from.x, to.z - from.z);
}

void Autopilot::Stick(float x, float z) {
    float length = std::sqrt(x * x + z * z);
    if (length > kStickRest) {
        x /= length;
        z /= length;
        if (noise_ > 0) Wobble(x, z);
    } else {
        x = z = 0;
    }
    input_->Push(InputEvent::Stick("Movement", x, z));
}

void Autopilot::Wobble(float& x, float& z) {
    const double now = rt_.Time();
    if (now >= nextWobble_) {
        nextWobble_ = now + kWobbleSeconds;
        // Uniform over the disc of radius `noise_`.
        const float angle = wobble_.Range(0.0f, 6.2831853f);
        const float radius = noise_ * std::sqrt(wobble_.Value());
        wobbleX_ = radius * std::cos(angle);
        wobbleZ_ = radius * std::sin(angle);
    }
    x += wobbleX_;
    z += wobbleZ_;
    // A stick goes no further than its rim.
    const float length = std::sqrt(x * x + z * z);
    if (length > 1) {
        x /= length;
        z /= length;
    }
}

}  // namespace vorla
