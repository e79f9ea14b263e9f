#pragma once
// Named pools of template copies, for objects that come and go often (effects, sound
// sources). Spawning re-activates a parked copy, so its OnActivated runs every time;
// despawning parks it again. A pool grows when it has nothing parked.
#include <string_view>

#include "core/math.h"

namespace vorla {

class SceneObject;

class ObjectPools {
public:
    virtual ~ObjectPools() = default;
    // Null (with an error line) when the pool or the item is not known.
    virtual SceneObject* Spawn(std::string_view pool, std::string_view item, Vec3 position,
                               Quat rotation, SceneObject* parent = nullptr) = 0;
    // Parks a spawned object. An object that no pool spawned is destroyed instead.
    virtual void Despawn(SceneObject* object) = 0;
    // The same, for an object that says which pool it belongs to: when that pool did not
    // spawn it, an error line names both and the object still goes back where it came from.
    virtual void Despawn(std::string_view pool, SceneObject* object) = 0;
    virtual bool IsSpawned(const SceneObject* object) const = 0;
};

}  // namespace vorla
