#pragma once
// The stand-in for the player in matches played without a person: it reads the scene as a
// player would see it (layers, tags, animator states, the navigation mesh) and answers only
// by pushing "Movement" stick events, as a person's thumb would. It never reaches into the
// actors' own state.
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/math.h"
#include "core/physics.h"

namespace vorla {

class Engine;
class InputEvents;
class SceneObject;
class Animator;
struct Liveness;

class Autopilot {
public:
    explicit Autopilot(Engine& engine) : rt_(engine) {}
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
    void Hide(const View& v);
    void Follow(Vec3 from);
    void Stick(float x, float z);

    Engine& rt_;
    InputEvents* input_ = nullptr;  // for the step being run

    std::set<const SceneObject*> dead_;
    std::vector<Vec3> path_;
    View view_;
    std::vector<std::pair<Vec3, float>> candidates_;
    std::vector<std::pair<Vec3, float>> points_;
    std::vector<Vec3> eyeLines_;
    std::vector<RaycastHit> sightHits_;
    std::vector<char> covered_;
    struct KnownAnimator {
        std::weak_ptr<Liveness> life;
        Animator* animator = nullptr;
    };
    std::unordered_map<const SceneObject*, KnownAnimator> animators_;
    double nextPlan_ = 0;
    const SceneObject* lastObserved_ = nullptr;
};

}  // namespace vorla
