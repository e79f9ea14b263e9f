#pragma once
// The base of every piece of game behaviour. The host calls these hooks; a component
// overrides the ones it needs. Everything runs on the game thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/ref.h"
#include "core/sequence.h"
#include "core/tracked.h"

namespace vorla {

class SceneObject;
class Collider;
struct TemplateRef;
struct Vec3;
struct Quat;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // Host callbacks, in the order a component meets them.
    virtual void OnCreate() {}
    virtual void OnActivated() {}
    virtual void OnFirstFrame() {}
    // Doing nothing, the defaults say so, and the frame stops calling them. An override must
    // not call them.
    virtual void Tick() { ticks_ = false; }
    virtual void LateTick() { late_ticks_ = false; }
    virtual void OnTouchBegin(Collider& /*other*/) {}
    // Doing nothing, the default says so, and the contacts stop calling it (as with Tick).
    virtual void OnTouchStay(Collider& /*other*/) { touch_stays_ = false; }
    virtual void OnTouchEnd(Collider& /*other*/) {}
    virtual void OnAppPause(bool /*paused*/) {}

    SceneObject& Object() const { return *object_; }
    // Tracked, so that the collision world hears when a collider is turned on or off.
    Tracked<bool> enabled = true;
    // Enabled, and its object is active in the scene tree.
    bool IsActiveAndEnabled() const;
    bool Started() const { return started_; }

    // Timed sequences and named timers die with this component's object.
    void StartSequence(Sequence sequence);
    void Invoke(std::string_view name, double delay, std::function<void()> method);
    void InvokeRepeating(std::string_view name, double delay, double interval,
                         std::function<void()> method);
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;

    const std::shared_ptr<Liveness>& Life() const { return life_; }

private:
    friend class SceneObject;
    friend class ComponentHost;
    SceneObject* object_ = nullptr;
    bool started_ = false;
    bool created_ = false;
    bool ticks_ = true;
    bool late_ticks_ = true;
    bool touch_stays_ = true;
    std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
};

}  // namespace vorla
