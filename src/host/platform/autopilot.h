#pragma once
// Headless stand-ins for the player: they read the scene through the engine (layers, tags,
// animator states, the navigation mesh) and answer only by moving the "Movement" stick, as
// a person's thumb would. They never reach into the game's own objects.
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/math.h"
#include "core/physics.h"

namespace vorla {

class Runtime;
class InputState;
class SceneObject;
class Animator;
struct Liveness;

class Autopilot {
public:
    Autopilot(Runtime& runtime, InputState& input) : rt_(runtime), input_(input) {}
    // Once a frame, in the Input phase after the script's step.
    void Step();
    // Hiders seen falling into their "Die" state so far.
    int Catches() const { return static_cast<int>(dead_.size()); }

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
    void Observe(SceneObject& o, int enemy, int playerLayer);
    Animator* AnimatorOf(const SceneObject& o);
    void Seek(const View& v);
    void Hide(const View& v);
    void Follow(Vec3 from);
    void Stick(float x, float z);

    Runtime& rt_;
    InputState& input_;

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
};

}  // namespace vorla
