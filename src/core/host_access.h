#pragma once
// The few private levers the host needs on objects and components: building scenes without
// running callbacks, and bookkeeping of which callbacks already ran. Game code never uses it.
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
};

class ComponentHost {
public:
    static bool Created(const Component& c) { return c.created_; }
    static void MarkCreated(Component& c) { c.created_ = true; }
    static bool Started(const Component& c) { return c.started_; }
    static void MarkStarted(Component& c) { c.started_ = true; }
};

}  // namespace vorla
