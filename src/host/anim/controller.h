#pragma once
// Animation controllers as data: parameters, states with a clip each (length, looping, events
// at times), and transitions on parameters or on the end of a clip.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/scene/content.h"

namespace vorla {

struct AnimationEvent {
    float time = 0;  // seconds into the clip
    std::string name;
};

struct AnimationState {
    std::string name;
    float length = 1;  // seconds
    bool loop = true;
    float speed = 1;
    std::vector<AnimationEvent> events;  // by time
};

struct AnimationCondition {
    std::string parameter;
    bool trigger = false;
    bool value = true;  // for bools
    int index = -1;     // the parameter's slot, resolved when the controller is loaded
};

struct AnimationTransition {
    int from = -1;  // -1: from any state
    int to = 0;
    std::vector<AnimationCondition> when;
    std::optional<float> exitTime;  // fraction of the clip after which it may fire
};

struct AnimationParameter {
    std::string name;
    bool trigger = false;
};

// The transitions one state may take, as indexes into the controller's list in its order:
// those checked before the clip advances (conditions only) and after (with an exit time).
struct AnimationStateTransitions {
    std::vector<int> before;
    std::vector<int> after;
};

struct AnimationController {
    std::string name;
    std::string file;
    std::map<std::string, bool, std::less<>> parameters;  // name -> is trigger
    std::vector<AnimationState> states;
    std::vector<AnimationTransition> transitions;
    int defaultState = 0;
    int StateIndex(std::string_view stateName) const;

    // Filled when the controller is loaded, so that a frame never looks a name up in a map:
    // the parameters by slot (the map's order) and each state's candidate transitions.
    std::vector<AnimationParameter> slots;
    std::vector<AnimationStateTransitions> byState;
    // The slot of a parameter of that kind, or -1.
    int ParameterIndex(std::string_view parameter, bool trigger) const;
    void Resolve();
};

class AnimationLibrary {
public:
    // Reads every assets/animators/*.json; stops at the first bad file.
    std::optional<ContentError> LoadDirectory(const std::filesystem::path& dir);
    std::optional<ContentError> Add(const std::string& name, const std::string& file,
                                    const std::string& text);
    const AnimationController* Find(std::string_view name) const;

private:
    std::map<std::string, AnimationController, std::less<>> controllers_;
};

}  // namespace vorla
