/*
 * Hands a component's sequences and timers to the running engine with the component as their
 * owner, so an engine must be current when they are called.
 */
#include "core/component.h"

#include "core/engine.h"
#include "core/scene_object.h"

namespace vorla {

Component::~Component() {
    // The record is shared and can outlive the component, so its holders learn of the death from
    // this flag.
    life_->alive = false;
}

bool Component::IsActiveAndEnabled() const {
    return enabled && object_ != nullptr && object_->ActiveInHierarchy() && life_->alive;
}

void Component::StartSequence(Sequence sequence) {
    Engine::Get().StartSequence(*this, std::move(sequence));
}

void Component::Invoke(std::string_view name, double delay, std::function<void()> method) {
    Engine::Get().Schedule(*this, name, delay, -1.0, std::move(method));
}

void Component::InvokeRepeating(std::string_view name, double delay, double interval,
                                std::function<void()> method) {
    // Schedule reads a negative interval as "once", so -0.5 becomes 0 and still repeats, every
    // frame.
    Engine::Get().Schedule(*this, name, delay, interval < 0 ? 0 : interval,
                           std::move(method));
}

void Component::CancelInvoke(std::string_view name) {
    Engine::Get().Cancel(*this, name);
}

bool Component::IsInvoking(std::string_view name) const {
    return Engine::Get().IsScheduled(*this, name);
}

}  // namespace vorla
