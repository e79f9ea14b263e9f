#include "host/render/character_pose.h"

#include "core/animation.h"
#include "core/mesh_renderer.h"
#include "core/scene_object.h"
#include "host/scene/runtime.h"

namespace vorla::render {

void CharacterPoser::AddMesh(MeshHandle mesh, const models::Model* model, int bone) {
    if (!mesh || model == nullptr || bone < 0) return;
    sources_[mesh.id] = {model, bone};
    if (poses_.size() < model->bones.size()) poses_.resize(model->bones.size());
}

void CharacterPoser::Step(Runtime& runtime) {
    for (const auto& owned : runtime.Objects()) {
        SceneObject& o = *owned;
        if (o.IsDestroyed() || !o.ActiveInHierarchy()) continue;
        const Animator* animator = o.GetComponent<Animator>();
        if (animator == nullptr) continue;
        PoseChildren(o, models::ClipFromName(animator->CurrentState()).value_or(models::Clip::Idle),
                     animator->StateTime());
    }
}

void CharacterPoser::PoseChildren(SceneObject& o, models::Clip clip, float seconds) {
    for (SceneObject* part : o.Children()) {
        const MeshRenderer* r = part->GetComponent<MeshRenderer>();
        if (r == nullptr || r->cone != ConeRole::None) continue;
        const auto it = sources_.find(r->mesh.id);
        if (it == sources_.end()) continue;
        const models::Model& m = *it->second.model;
        const std::span<models::BonePose> poses(poses_.data(), m.bones.size());
        models::PoseBones(m, clip, seconds, 0, poses);
        // Down the chain from the root to the part's bone. A bone's scale is taken as
        // applying along the part's own axes, close enough for squash and stretch.
        int chain[16];
        int depth = 0;
        for (int b = it->second.bone; b >= 0 && depth < 16; b = m.bones[size_t(b)].parent)
            chain[depth++] = b;
        Vec3 p;
        Quat q = Quat::Identity();
        Vec3 s{1, 1, 1};
        float restScale = 1;
        for (int i = depth - 1; i >= 0; --i) {
            const models::BonePose& bp = poses[size_t(chain[i])];
            p = p + q * Vec3::Scale(s, bp.position);
            q = q * bp.rotation;
            s = Vec3::Scale(s, bp.scale);
            restScale *= m.bones[size_t(chain[i])].restScale;
        }
        // The mesh holds the part at rest: undo the rest place, then put it where posed.
        const Vec3 scale = s * (1.0f / restScale);
        const Vec3 pivot = m.bones[size_t(it->second.bone)].pivot;
        part->SetLocalRotation(q);
        part->SetLocalScale(scale);
        part->SetLocalPosition(p - q * Vec3::Scale(scale, pivot));
    }
}

}  // namespace vorla::render
