/*
 * Runs the animation state machines. In a step, each active animator may take one transition on
 * conditions, then moves its clip time on, fires the events it crossed and may take one transition
 * by exit time. The parameter setters change no state themselves: they write a slot in values_ and
 * raise recheck_, and the next Advance acts on it. An animator created with no system installed,
 * or with an unknown controller, keeps a null data_ and stays inert.
 */
#include "host/anim/animation_system.h"

#include <algorithm>
#include <cmath>

#include "core/engine.h"
#include "core/scene_object.h"

namespace vorla {

// An empty controller name is accepted silently, an unknown one is logged. Both leave data_ null,
// which the other methods test before they touch states or values.
void HostAnimator::OnCreate() {
    auto* system = Engine::Get().Installed<AnimationSystem>();
    if (system == nullptr) return;
    data_ = system->Library().Find(controller);
    if (data_ == nullptr) {
        if (!controller.empty()) {
            LogError("Animator on '" + Object().name + "': no controller named '" + controller +
                     "'");
        }
        return;
    }
    // One zeroed slot per parameter, sized before the system can step this animator. The indexes
    // from ParameterIndex fit because Resolve makes its slots from the same map.
    values_.assign(data_->parameters.size(), 0);
    system->Add(this);
    Enter(data_->defaultState);
}

int HostAnimator::Param(std::string_view name, bool trigger) const {
    return data_ == nullptr ? -1 : data_->ParameterIndex(name, trigger);
}

// The kind must match as well as the name, so a trigger's name counts as unknown here. With no
// controller at all the call is silent.
void HostAnimator::SetBool(std::string_view name, bool value) {
    int i = Param(name, false);
    if (i >= 0) {
        Store(i, value);
    } else if (data_ != nullptr && !warned_.contains(name)) {
        // Unknown names are a content mistake; say so once per name, not every frame (and
        // build no string for a name already reported).
        warned_.emplace(name);
        LogError("Animator '" + data_->name + "' has no bool parameter '" + std::string(name) +
                 "'");
    }
}

bool HostAnimator::GetBool(std::string_view name) const {
    int i = Param(name, false);
    return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}

// The trigger stays pending until a transition uses it or ResetTrigger clears it. An unknown name
// is ignored without a log line.
void HostAnimator::SetTrigger(std::string_view name) {
    int i = Param(name, true);
    if (i >= 0) Store(i, true);
}

void HostAnimator::ResetTrigger(std::string_view name) {
    int i = Param(name, true);
    if (i >= 0) Store(i, false);
}

std::string_view HostAnimator::CurrentState() const {
    return data_ == nullptr ? std::string_view()
                            : std::string_view(data_->states[static_cast<size_t>(state_)].name);
}

void HostAnimator::Store(int param, bool value) {
    char& slot = values_[static_cast<size_t>(param)];
    // Writing the value a slot already holds does not raise recheck_, so code that sets the same
    // bool every frame causes no new scan.
    if (slot == static_cast<char>(value)) return;
    slot = static_cast<char>(value);
    recheck_ = true;
}

// Time restarts even when a state is entered from itself, and the recheck is needed because the
// new state has other candidates.
void HostAnimator::Enter(int state) {
    state_ = state;
    time_ = 0;
    recheck_ = true;
}

// Takes the first candidate in list order whose conditions all hold, so order in the controller is
// priority. Returns whether a state was entered.
bool HostAnimator::TakeTransition(bool afterAdvance) {
    const AnimationState& st = data_->states[static_cast<size_t>(state_)];
    // Conditions alone depend only on the state and the parameters: until one of them
    // changes, the answer that nothing fires stands.
    if (!afterAdvance && !recheck_) return false;
    const AnimationStateTransitions& candidates = data_->byState[static_cast<size_t>(state_)];
    for (int t : afterAdvance ? candidates.after : candidates.before) {
        const AnimationTransition& tr = data_->transitions[static_cast<size_t>(t)];
        // Exit time is a fraction of the clip, compared with unwrapped time: 1.5 on a 2 second
        // clip opens at 3 seconds and stays open, looping or not.
        if (afterAdvance && time_ < *tr.exitTime * st.length) continue;
        bool ok = std::all_of(tr.when.begin(), tr.when.end(), [&](const AnimationCondition& c) {
            if (c.index < 0) return false;
            const bool on = values_[static_cast<size_t>(c.index)] != 0;
            return c.trigger ? on : on == c.value;
        });
        if (!ok) continue;
        // Triggers are used up only once the whole transition fires; one that fails on another
        // condition leaves them pending. Bools keep their value.
        for (const auto& c : tr.when) {
            if (c.trigger) values_[static_cast<size_t>(c.index)] = 0;
        }
        Enter(tr.to);
        return true;
    }
    // The negative answer is kept for the condition pass alone, since the exit-time pass also
    // depends on the clock.
    if (!afterAdvance) recheck_ = false;
    return false;
}

// The window leaves out `from` unless includeFrom is set, and includes `to`, so frames that meet
// at an event's time do not fire it twice.
void HostAnimator::FireEvents(float from, float to, bool includeFrom) {
    const AnimationState& st = data_->states[static_cast<size_t>(state_)];
    if (st.events.empty()) return;
    // Clip time wraps for looping clips; every crossing of an event's time fires it once.
    auto fireWindow = [&](float a, float b, bool withA) {
        for (const auto& ev : st.events) {
            if ((withA ? ev.time >= a : ev.time > a) && ev.time <= b) {
                const int stateBefore = state_;
                SceneObject& obj = Object();
                // Components are read by index and the size again each round, because a handler
                // may add some; destruction is tested before each call for the same reason.
                for (size_t i = 0; i < obj.Components().size(); ++i) {
                    if (obj.IsDestroyed()) return false;
                    auto* handler = dynamic_cast<AnimationEventHandler*>(obj.Components()[i].get());
                    if (handler != nullptr && obj.Components()[i]->enabled)
                        handler->OnAnimationEvent(ev.name);
                }
                if (state_ != stateBefore) return false;  // a handler moved the animation on
            }
        }
        return true;
    };
    if (!st.loop) {
        // Time runs on past the end of a clip that does not loop. With length 1, a step from 0.9
        // to 1.1 covers 0.9 to 1, and the next window starts beyond the end and is empty.
        fireWindow(from, std::min(to, st.length), includeFrom);
        return;
    }
    float a = from;
    bool withA = includeFrom;
    // Splits the step at cycle ends. With length 1, going from 0.8 to 2.3 gives the windows 0.8 to
    // 1, 0 to 1 and 0 to 0.3. The division relies on a length above 0, which the controller reader
    // enforces.
    while (a < to) {
        float cycleStart = std::floor(a / st.length) * st.length;
        float cycleEnd = cycleStart + st.length;
        float b = std::min(to, cycleEnd);
        if (!fireWindow(a - cycleStart, b - cycleStart, withA)) return;
        a = b;
        withA = b >= cycleEnd;  // the next cycle starts at its own time 0
    }
}

void HostAnimator::Advance(float dt) {
    if (data_ == nullptr || !IsActiveAndEnabled()) return;
    bool entered = TakeTransition(false);
    // Read after the transition, so a state just entered already plays for this frame, at its own
    // speed.
    const AnimationState& st = data_->states[static_cast<size_t>(state_)];
    float step = dt * speed * st.speed;
    float from = time_;
    time_ += step;
    const int stateBefore = state_;
    // A `from` of 0 also covers the default state, which OnCreate entered outside this method; its
    // events at time 0 would be missed otherwise.
    FireEvents(from, time_, entered || from == 0);
    if (state_ == stateBefore && !Object().IsDestroyed()) TakeTransition(true);
}

void AnimationSystem::Step(float dt) {
    std::erase_if(animators_, [](const Ref<HostAnimator>& a) { return !a; });
    // By index: an event handler may create objects with animators of their own.
    for (size_t i = 0; i < animators_.size(); ++i) {
        // Tested again although dead references were just removed: a handler run earlier in this
        // loop may have destroyed a later animator.
        if (HostAnimator* a = animators_[i].get()) a->Advance(dt);
    }
}

// The frame hook holds a raw pointer, so the caller must keep the returned system alive for as
// long as the runtime runs frames.
std::unique_ptr<AnimationSystem> InstallAnimation(Runtime& rt, const AnimationLibrary& library) {
    auto system = std::make_unique<AnimationSystem>(library);
    AnimationSystem* raw = system.get();
    rt.AddService<AnimationSystem>(raw);
    rt.hooks.Add(FramePhase::Animation, [raw, &rt] { raw->Step(rt.DeltaTime()); });
    return system;
}

void RegisterAnimationComponents(ComponentRegistry& registry) {
    registry.Register<HostAnimator>("Animator");
}

}  // namespace vorla
