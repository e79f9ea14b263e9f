#include "autopilot/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

bool IsPickupTag(const std::string& tag) {
    return tag == "Coin" || tag == "Key" || tag.rfind("Booster_", 0) == 0;
}

float Flat(Vec3 a, Vec3 b) {
    float dx = a.x - b.x;
    float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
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
    // The engine's own search walks the live, active objects in order, each one's components
    // in turn; the first component of an object stands for the object.
    lastObserved_ = nullptr;
    rt_.FindFirstMatching(
        [this, enemy, playerLayer](Component& c) {
            SceneObject& o = c.Object();
            if (&o != lastObserved_) {
                lastObserved_ = &o;
                Observe(o, enemy, playerLayer);
            }
            return false;
        },
        false);
}

Animator* Autopilot::AnimatorOf(const SceneObject& o) {
    // Looked up once per object: a component search every frame for every actor adds up. The
    // animator's liveness tells a cached entry from one left by a freed object or component
    // at the same address.
    auto it = animators_.find(&o);
    if (it != animators_.end()) {
        if (auto life = it->second.life.lock(); life && life->alive) return it->second.animator;
    }
    Animator* found = o.GetComponent<Animator>();
    if (found != nullptr) animators_[&o] = {found->Life(), found};
    return found;
}

void Autopilot::Observe(SceneObject& o, int enemy, int playerLayer) {
    View& v = view_;
    if (o.tag == "Player" && v.player == nullptr) {
        v.player = &o;
    } else if (o.layer == playerLayer && AnimatorOf(o) != nullptr) {
        v.seekers.push_back(&o);
    } else if (IsPickupTag(o.tag)) {
        v.pickups.push_back(o.Position());
    }
    if (o.layer != enemy || o.tag == "Player") return;
    Animator* anim = AnimatorOf(o);
    if (anim == nullptr) return;
    if (anim->CurrentState() == "Die") {
        dead_.insert(&o);
    } else if (dead_.count(&o) == 0) {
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
    } else {
        x = z = 0;
    }
    input_->Push(InputEvent::Stick("Movement", x, z));
}

}  // namespace vorla
