#pragma once
// Advances every animation controller once per frame (frame step 6) and fires clip events
// on the components of the animator's object. The same code runs headless and windowed, so
// hit moments land on the same frames in both.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/animation.h"
#include "core/ref.h"
#include "core/registry.h"
#include "host/anim/controller.h"
#include "host/scene/runtime.h"

namespace vorla {

class AnimationSystem;

// The registered "Animator": `controller` names a file under assets/animators.
class HostAnimator final : public Animator {
public:
    std::string controller;
    static void Describe(Fields<HostAnimator>& f) {
        f.Add("controller", &HostAnimator::controller);
        f.Add("speed", &HostAnimator::speed);
    }

    void OnCreate() override;
    void SetBool(std::string_view name, bool value) override;
    bool GetBool(std::string_view name) const override;
    void SetTrigger(std::string_view name) override;
    void ResetTrigger(std::string_view name) override;
    std::string_view CurrentState() const override;
    float StateTime() const override { return time_; }

    // One frame of dt seconds: transitions, then clip time and its events.
    void Advance(float dt);
    const AnimationController* Controller() const { return data_; }

private:
    int Param(std::string_view name, bool trigger) const;
    bool TakeTransition(bool afterAdvance);
    void Store(int param, bool value);
    void Enter(int state);
    void FireEvents(float from, float to, bool includeFrom);

    const AnimationController* data_ = nullptr;
    std::vector<char> values_;  // bool value or pending trigger, by parameter index
    std::set<std::string, std::less<>> warned_;
    int state_ = 0;
    bool recheck_ = true;  // whether the condition-only transitions need looking at again
    float time_ = 0;       // seconds in the state (clip time before wrapping)
};

class AnimationSystem {
public:
    explicit AnimationSystem(const AnimationLibrary& library) : library_(library) {}
    const AnimationLibrary& Library() const { return library_; }
    void Add(HostAnimator* animator) { animators_.emplace_back(animator); }
    void Step(float dt);

private:
    const AnimationLibrary& library_;
    std::vector<Ref<HostAnimator>> animators_;
};

// Publishes the system and adds its frame step. The library must outlive the runtime.
std::unique_ptr<AnimationSystem> InstallAnimation(Runtime& rt, const AnimationLibrary& library);
void RegisterAnimationComponents(ComponentRegistry& registry);

}  // namespace vorla
