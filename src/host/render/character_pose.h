#pragma once
// Characters move as their animators say: before each frame is drawn, every part a model's
// mesh came from is posed by the clip of its animator's current state, so a hider bobs as it
// runs, shakes when scared and topples when it dies. Meshes are rigid, so a part follows the
// bone it was cut at (the body, or the head and all on it).
#include <cstddef>
#include <map>
#include <vector>

#include "core/graphics.h"
#include "host/models/model.h"
#include "host/models/pose.h"

namespace vorla {
class Runtime;
class SceneObject;
}

namespace vorla::render {

class CharacterPoser {
public:
    // `mesh` was cut from `model` at `bone` (its vertices as the model has them at rest).
    void AddMesh(MeshHandle mesh, const models::Model* model, int bone);
    // Poses the children of every object with an animator; allocates nothing once warm.
    void Step(Runtime& runtime);
    // Poses the parts under `o` by `clip` at `seconds`, as if an animator played it there.
    void PoseChildren(SceneObject& o, models::Clip clip, float seconds);

private:
    struct Source {
        const models::Model* model = nullptr;
        int bone = 0;
    };
    std::map<uint32_t, Source> sources_;
    std::vector<models::BonePose> poses_;
};

}  // namespace vorla::render
