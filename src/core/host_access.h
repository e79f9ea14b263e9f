#pragma once
// The few private levers the host needs on objects and components: building scenes without
// running callbacks, and bookkeeping of which callbacks already ran. Game code never uses it.
#include <cstdint>
#include <vector>

#include "core/component.h"
#include "core/scene_object.h"

namespace vorla {

class ObjectHost {
public:
    static void SetScene(SceneObject& o, Scene* scene) {
        o.scene_ = scene;
        for (SceneObject* child : o.children_)
            SetScene(*child, scene);
    }
    // Sets the flag and the tree's activation without any OnActivated.
    static void SetActiveQuietly(SceneObject& o, bool active) {
        o.active_self_ = active;
        std::vector<SceneObject*> ignored;
        o.RefreshActive(o.parent_ == nullptr || o.parent_->active_in_hierarchy_, ignored);
    }
    static void MarkDead(SceneObject& o) { o.MarkDead(); }

    // Facts about all of an object's components that stay true until it gains another: none
    // has a Tick or a LateTick to run, every one has had its first frame.
    enum Settled : uint8_t { kNoTick = 1, kNoLateTick = 2, kAllStarted = 4 };
    static bool IsSettled(const SceneObject& o, Settled what) { return (o.settled_ & what) != 0; }
    static void MarkSettled(SceneObject& o, Settled what) {
        o.settled_ = static_cast<uint8_t>(o.settled_ | what);
    }
};

class ComponentHost {
public:
    static bool Created(const Component& c) { return c.created_; }
    // False once the component's OnTouchStay turned out to be the one that does nothing.
    static bool TouchStays(const Component& c) { return c.touch_stays_; }
    static void MarkCreated(Component& c) { c.created_ = true; }
    static bool Started(const Component& c) { return c.started_; }
    static void MarkStarted(Component& c) { c.started_ = true; }
    // False once the component's Tick (or LateTick) turned out to be the default's nothing.
    static bool Ticks(const Component& c, bool late) { return late ? c.late_ticks_ : c.ticks_; }
};

}  // namespace vorla
