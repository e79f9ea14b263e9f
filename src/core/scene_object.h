#pragma once
// A node of the scene tree: name, tag, layer, activation, a transform relative to its
// parent, and the components that give it behaviour. Objects are created and destroyed
// through the engine; the tree itself is plain data kept here.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/component.h"
#include "core/math.h"
#include "core/ref.h"

namespace vorla {

class Scene;
class SceneObject;

// What keeps something derived from an object's place (the collision world keeps its
// colliders' shapes) hears of each change of the object's transform or parent, and of its end,
// so that it looks again at what changed instead of comparing everything it keeps.
class MoveWatcher {
public:
    virtual void ObjectMoved(SceneObject& object) = 0;
    virtual void ObjectGone(SceneObject& object) = 0;

protected:
    ~MoveWatcher() = default;
};

class SceneObject {
public:
    explicit SceneObject(std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    std::string name;
    std::string tag = "Untagged";
    // Tracked, so that the collision world hears when an object changes layer.
    Tracked<int> layer = 0;

    // Activation. OnActivated runs on every component of each object that becomes
    // active in the tree because of this call.
    void SetActive(bool active);
    bool ActiveSelf() const { return active_self_; }
    bool ActiveInHierarchy() const { return active_in_hierarchy_; }

    // Transform. "Local" values are relative to the parent; the others are world values.
    // Every change goes through a setter, so that the transform epoch below can tell the
    // world's caches whether anything may have moved.
    const Vec3& LocalPosition() const { return local_position_; }
    const Quat& LocalRotation() const { return local_rotation_; }
    const Vec3& LocalScale() const { return local_scale_; }
    void SetLocalPosition(Vec3 p) {
        local_position_ = p;
        Moved();
    }
    void SetLocalRotation(Quat q) {
        local_rotation_ = q;
        Moved();
    }
    void SetLocalScale(Vec3 s) {
        local_scale_ = s;
        Moved();
    }
    // Goes up whenever any object's transform or parent changes, in any scene: a cache of
    // world transforms taken at one epoch is still good while the epoch stays.
    static uint64_t TransformEpoch() { return transform_epoch_.load(std::memory_order_relaxed); }
    // The epoch this object's own transform or parent last changed in: one that has not moved
    // since a cache was taken need not be compared with it.
    uint64_t MovedAt() const { return moved_at_; }
    // One watcher at a time (null: none). Ancestors' moves are not passed down: a watcher
    // that cares about them watches the ancestors too.
    MoveWatcher* GetMoveWatcher() const { return move_watcher_; }
    void SetMoveWatcher(MoveWatcher* watcher) { move_watcher_ = watcher; }
    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    void SetPositionAndRotation(Vec3 position, Quat rotation);
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Quat::Inverse(Rotation()) * world; }

    // Hierarchy. With keepWorld the object stays where it is in the world.
    SceneObject* Parent() const { return parent_; }
    const std::vector<SceneObject*>& Children() const { return children_; }
    void SetParent(SceneObject* parent, bool keepWorld = true);
    SceneObject* FindChild(std::string_view path) const;  // "a/b/c", names of descendants
    Scene* GetScene() const { return scene_; }

    // Components. AddComponent runs OnCreate inside the call (and OnActivated if active).
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned), /*runCallbacks=*/true);
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (SceneObject* child : children_) {
            if (auto* t = child->GetComponentInChildren<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    void Attach(std::unique_ptr<Component> component, bool runCallbacks);

    bool IsDestroyed() const { return !life_->alive; }
    const std::shared_ptr<Liveness>& Life() const { return life_; }

    // Goes up whenever any object dies, gains a component or turns active or inactive in the
    // tree, in any scene: a search over objects and their components answered at one epoch
    // still holds while the epoch stays (and the searched list of objects is the same).
    static uint64_t StructureEpoch() { return structure_epoch_.load(std::memory_order_relaxed); }

private:
    friend class ObjectHost;
    void RefreshActive(bool parentActive, std::vector<SceneObject*>& activated);
    static void NotifyActivated(const std::vector<SceneObject*>& activated);
    void MarkDead();

    void Moved() {
        moved_at_ = transform_epoch_.fetch_add(1, std::memory_order_relaxed) + 1;
        if (move_watcher_ != nullptr) move_watcher_->ObjectMoved(*this);
    }
    static inline std::atomic<uint64_t> transform_epoch_{0};
    static void Restructured() { structure_epoch_.fetch_add(1, std::memory_order_relaxed); }
    static inline std::atomic<uint64_t> structure_epoch_{0};

    Vec3 local_position_;
    Quat local_rotation_;
    Vec3 local_scale_ = Vec3::One();
    uint64_t moved_at_ = 0;
    MoveWatcher* move_watcher_ = nullptr;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    // What the host found true of every component so far (ObjectHost's kSettled bits); a new
    // component clears it.
    uint8_t settled_ = 0;
    std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
};

}  // namespace vorla
