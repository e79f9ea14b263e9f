#pragma once
// The stand-in for the player in matches played without a person: it reads the scene as a
// player would see it (layers, tags, animator states, the navigation mesh) and answers only
// by pushing "Movement" stick events, as a person's thumb would. It never reaches into the
// actors' own state.
//
// Seeking, it knows what a person would: the hiders its lit cone has shown, where it last
// saw each, and which parts of the map the cone has swept and how long ago. With nothing in
// mind it walks to the ground it has seen least recently. The oracle knowledge, for
// comparison only, heads straight for the nearest hider through any wall. Hiding, both see
// the whole map and the seeker bots on it, as the player's screen does.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/match_player.h"
#include "core/math.h"
#include "core/physics.h"
#include "core/random.h"

namespace vorla {

class Engine;
class InputEvents;
class SceneObject;
class Animator;
class RadarView;
struct Liveness;

class Autopilot {
public:
    explicit Autopilot(Engine& engine,
                       MatchPlan::Knowledge knowledge = MatchPlan::Knowledge::Honest,
                       float noise = 0, uint64_t noiseSeed = 0)
        : rt_(engine), knowledge_(knowledge), noise_(noise), wobble_(noiseSeed) {
        // Room for a level's worth from the start, so the match's first plans grow nothing.
        for (auto* list : {&view_.seekers, &view_.hiders})
            list->reserve(64);
        view_.pickups.reserve(64);
        dead_.reserve(64);
        path_.reserve(64);
        candidates_.reserve(32);
        points_.reserve(32);
        eyeLines_.reserve(32);
        sightHits_.reserve(32);
        covered_.reserve(32);
        known_.reserve(16);
    }
    // Once a frame, in the Input phase after the script's step.
    void Step(InputEvents& input);

private:
    struct View {
        SceneObject* player = nullptr;
        bool hiding = false;                // the player is the hider
        std::vector<SceneObject*> seekers;  // the seeker bots, when the player hides
        std::vector<SceneObject*> hiders;   // living ones, the player's hider excluded
        std::vector<Vec3> pickups;
    };
    // Kept between frames, so that a frame's look reuses the storage of the last.
    const View& Look();
    // Each live object with components once, in the engine's order.
    void ObserveAll(int enemy, int playerLayer);
    void Observe(SceneObject& o, int enemy, int playerLayer);
    Animator* AnimatorOf(const SceneObject& o);
    void Seek(const View& v);
    void SeekAsPerson(const View& v);
    // The player's lit cone in the world this frame; false while it is dark.
    bool LookThroughCone(const SceneObject& player);
    bool InCone(Vec3 p) const;
    // Marks the ground round the seeker, and under its cone when lit, as seen now.
    void SweepGround(Vec3 from, bool lit, double now);
    // Open ground to explore, laid once round where the seeker starts.
    void MapGround(Vec3 from);
    int GroundToExplore(Vec3 from);
    void HeadFor(Vec3 from, Vec3 to);
    void Hide(const View& v);
    void Follow(Vec3 from);
    void Stick(float x, float z);
    // Pushes a stick that is in use off its direction by the thumb's present drift.
    void Wobble(float& x, float& z);

    Engine& rt_;
    MatchPlan::Knowledge knowledge_;
    InputEvents* input_ = nullptr;  // for the step being run

    std::vector<const SceneObject*> dead_;  // sorted
    std::vector<Vec3> path_;
    View view_;
    std::vector<std::pair<Vec3, float>> candidates_;
    std::vector<std::pair<Vec3, float>> points_;
    std::vector<Vec3> eyeLines_;
    std::vector<RaycastHit> sightHits_;
    std::vector<char> covered_;
    struct KnownAnimator {
        std::weak_ptr<Liveness> life;  // the animator's, or the object's when it has none
        Animator* animator = nullptr;
        size_t components = 0;  // the object's count when it had none
    };
    std::unordered_map<const SceneObject*, KnownAnimator> animators_;
    double nextPlan_ = 0;

    // The player's cone, as found under the player at a structure epoch.
    const SceneObject* radarOf_ = nullptr;
    uint64_t radarEpoch_ = 0;
    const RadarView* radar_ = nullptr;
    std::weak_ptr<Liveness> radarLife_;

    static constexpr int kFanPoints = 10;
    std::array<Vec3, kFanPoints> cone_{};
    struct Sighting {
        const SceneObject* hider;
        Vec3 at;  // where it was last seen
        bool inView;
    };
    std::vector<Sighting> known_;
    struct Ground {
        Vec3 at;
        double seen;  // game time the cone last swept it
        bool unreachable;
    };
    std::vector<Ground> ground_;
    // The ground's places again, a coordinate to a list, and what the sweep found for each:
    // the sweep runs through them a few at a time.
    std::vector<float> groundX_;
    std::vector<float> groundZ_;
    std::vector<int32_t> swept_;
    bool mapped_ = false;
    int exploring_ = -1;  // the ground walked to, until the cone sweeps it
    double exploringSince_ = 0;

    float noise_;
    Random wobble_;
    float wobbleX_ = 0;
    float wobbleZ_ = 0;
    double nextWobble_ = 0;
};

}  // namespace vorla
