#pragma once
// Animation as the game drives it: an animation controller on an actor's object with named
// bool and trigger parameters, and named events fired at set times of its clips. Controllers
// are content (assets/animators); the host advances them once per frame, headless or not.
#include <string_view>

#include "core/component.h"

namespace vorla {

// Components that want the events of their object's animation (an attack's hit moment, its
// end) implement this; the event's name says which handler it is.
class AnimationEventHandler {
public:
    virtual ~AnimationEventHandler() = default;
    virtual void OnAnimationEvent(std::string_view event) = 0;
};

class Animator : public Component {
public:
    // Unknown parameter names change nothing (and log one error per name).
    virtual void SetBool(std::string_view name, bool value) = 0;
    virtual bool GetBool(std::string_view name) const = 0;
    virtual void SetTrigger(std::string_view name) = 0;
    virtual void ResetTrigger(std::string_view name) = 0;
    virtual std::string_view CurrentState() const = 0;
    // Seconds spent in the current state, scaled by speed.
    virtual float StateTime() const = 0;
    float speed = 1;
};

}  // namespace vorla
