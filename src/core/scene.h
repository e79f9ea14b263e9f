#pragma once
// A loaded scene: its name and its root objects. Objects kept across loads live in a
// scene of their own that is never unloaded.
#include <string>
#include <vector>

namespace vorla {

class SceneObject;

class Scene {
public:
    explicit Scene(std::string sceneName, bool persistent = false)
        : name(std::move(sceneName)), persistent_(persistent) {}
    std::string name;
    bool Persistent() const { return persistent_; }
    bool Unloading() const { return unloading_; }
    const std::vector<SceneObject*>& Roots() const { return roots_; }

private:
    friend class SceneHost;
    bool persistent_;
    bool unloading_ = false;
    std::vector<SceneObject*> roots_;
};

class SceneHost {
public:
    static std::vector<SceneObject*>& Roots(Scene& s) { return s.roots_; }
    static void MarkUnloading(Scene& s) { s.unloading_ = true; }
};

}  // namespace vorla
