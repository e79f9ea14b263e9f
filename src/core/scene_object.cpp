/*
 * Keeps the scene tree consistent while objects are activated, moved, reparented and given
 * components. World transforms are not stored but worked out through the parents on each call, and
 * world setters convert to local values first. Activation has two passes: RefreshActive updates
 * the flags of a whole subtree and collects what turned on, then NotifyActivated runs the
 * callbacks, which may change the tree again. Changes also raise the shared epochs that outside
 * caches compare against.
 */
#include "core/scene_object.h"

#include <algorithm>

namespace vorla {

namespace {

// The objects one activation switched on. Spawning from a pool activates an object every
// time, so the lists are kept rather than made per call; a handler may switch more objects
// on from inside its callback, so every depth of that nesting has a list of its own.
class ActivationList {
public:
    ActivationList() {
        // Lists sit behind pointers, so growing lists_ for a nested activation leaves the outer
        // one's reference valid.
        if (depth_ == lists_.size())
            lists_.push_back(std::make_unique<std::vector<SceneObject*>>());
        list_ = lists_[depth_++].get();
        list_->clear();
    }
    ~ActivationList() {
        list_->clear();
        --depth_;
    }
    ActivationList(const ActivationList&) = delete;
    ActivationList& operator=(const ActivationList&) = delete;
    std::vector<SceneObject*>& Get() { return *list_; }

private:
    static inline thread_local std::vector<std::unique_ptr<std::vector<SceneObject*>>> lists_;
    static inline thread_local size_t depth_ = 0;
    std::vector<SceneObject*>* list_;
};

}  // namespace

SceneObject::SceneObject(std::string n) : name(std::move(n)) {}

SceneObject::~SceneObject() {
    // The watcher is told first, while the object still counts as alive and its components exist.
    if (move_watcher_ != nullptr) move_watcher_->ObjectGone(*this);
    MarkDead();
}

void SceneObject::MarkDead() {
    // Raising the epoch makes cached searches that may hold this object stale; clearing the flags
    // empties every Ref to it and its components.
    Restructured();
    life_->alive = false;
    for (auto& c : components_)
        c->life_->alive = false;
}

void SceneObject::SetActive(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    ActivationList list;
    // Under an inactive parent only active_self_ changes: the list stays empty and no callback
    // runs.
    RefreshActive(parent_ == nullptr || parent_->active_in_hierarchy_, list.Get());
    NotifyActivated(list.Get());
}

void SceneObject::NotifyActivated(const std::vector<SceneObject*>& activated) {
    // Callbacks run after the whole subtree is consistent, so a handler sees its children's
    // final state. Indexes, not iterators: a handler may add components.
    for (SceneObject* o : activated) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            // Tested again for each component, since an earlier callback may have switched the
            // object off or destroyed it. Components attached without callbacks are skipped until
            // created_ is set.
            if (c->created_ && o->active_in_hierarchy_ && !o->IsDestroyed()) c->OnActivated();
        }
    }
}

void SceneObject::RefreshActive(bool parentActive, std::vector<SceneObject*>& activated) {
    bool now = parentActive && active_self_;
    // Only a change from off to on is listed, and a parent comes before its children, so its
    // callbacks run first.
    if (now && !active_in_hierarchy_) activated.push_back(this);
    if (now != active_in_hierarchy_) Restructured();
    active_in_hierarchy_ = now;
    for (SceneObject* child : children_)
        child->RefreshActive(now, activated);
}

Vec3 SceneObject::Position() const {
    if (parent_ == nullptr) return local_position_;
    return parent_->TransformPoint(local_position_);
}

Quat SceneObject::Rotation() const {
    if (parent_ == nullptr) return local_rotation_;
    return parent_->Rotation() * local_rotation_;
}

Vec3 SceneObject::LossyScale() const {
    if (parent_ == nullptr) return local_scale_;
    return Vec3::Scale(parent_->LossyScale(), local_scale_);
}

void SceneObject::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ == nullptr ? world : parent_->InverseTransformPoint(world));
}

void SceneObject::SetRotation(Quat world) {
    SetLocalRotation(parent_ == nullptr ? world : Quat::Inverse(parent_->Rotation()) * world);
}

void SceneObject::SetPositionAndRotation(Vec3 position, Quat rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
    return vorla::TransformPoint(Position(), Rotation(), LossyScale(), local);
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    return vorla::InverseTransformPoint(Position(), Rotation(), LossyScale(), world);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    for (SceneObject* p = parent; p != nullptr; p = p->parent_) {
        if (p == this) return;  // would make a cycle
    }
    // World values must be read before parent_ changes, as they are computed through it.
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    // Needed even without keepWorld: the local values stay, but the world place they lead to is
    // different.
    Moved();
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
        // A subtree belongs to its parent's scene and goes when that scene unloads.
        std::vector<SceneObject*> stack{this};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            o->scene_ = parent_->scene_;
            stack.insert(stack.end(), o->children_.begin(), o->children_.end());
        }
    }
    if (keepWorld) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = parent_ == nullptr ? Vec3::One() : parent_->LossyScale();
        // World scale 2 under a parent of scale 4 becomes local 0.5; an axis the parent flattens
        // to zero gets 0 instead of a division by zero.
        SetLocalScale(Vec3(ps.x == 0 ? 0 : scale.x / ps.x, ps.y == 0 ? 0 : scale.y / ps.y,
                           ps.z == 0 ? 0 : scale.z / ps.z));
    }
    // Done last, so that handlers see the final parent, scene and transform.
    ActivationList list;
    RefreshActive(parent_ == nullptr || parent_->active_in_hierarchy_, list.Get());
    NotifyActivated(list.Get());
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* at = this;
    // For "a/b" the first pass finds child "a" and leaves "b". The first live match is taken
    // without backtracking, so a second "a" is not searched. An empty path returns this object.
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* child : at->children_) {
            if (child->name == part && !child->IsDestroyed()) {
                next = child;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

void SceneObject::Attach(std::unique_ptr<Component> component, bool runCallbacks) {
    Component* c = component.get();
    c->object_ = this;
    components_.push_back(std::move(component));
    settled_ = 0;
    Restructured();
    if (runCallbacks) {
        c->created_ = true;
        c->OnCreate();
        // OnCreate may have switched the object off or ended the component, so both are checked
        // after it. If the object is off, OnActivated waits for its next activation.
        if (active_in_hierarchy_ && c->life_->alive) c->OnActivated();
    }
}

}  // namespace vorla
