// Parts of a character follow the clip of its animator's state.
#include "host/render/character_pose.h"

#include <gtest/gtest.h>

#include "core/animation.h"
#include "core/mesh_renderer.h"
#include "host/render/null_backend.h"
#include "host/render/showcase.h"

namespace vorla::render {
namespace {

// An animator that is in whatever state the test says.
class StateAnimator final : public Animator {
public:
    void SetBool(std::string_view, bool) override {}
    bool GetBool(std::string_view) const override { return false; }
    void SetTrigger(std::string_view) override {}
    void ResetTrigger(std::string_view) override {}
    std::string_view CurrentState() const override { return state; }
    float StateTime() const override { return time; }
    std::string state = "Idle";
    float time = 0;
};

// A root, a body half a unit up and a head above it.
models::Model Figure() {
    models::Model m;
    m.name = "figure";
    m.bones = {{"root", -1, {0, 0, 0}, 1, {0, 0, 0}, models::BoneRole::Root},
               {"body", 0, {0, 0.5f, 0}, 1, {0, 0.5f, 0}, models::BoneRole::Body},
               {"head", 1, {0, 0.6f, 0}, 1, {0, 1.1f, 0}, models::BoneRole::Head}};
    return m;
}

TEST(CharacterPose, PartsStandNearRestInIdleAndMoveWithTheStateButTheConeStays) {
    showcase::World w;
    w.Start(std::make_unique<NullBackend>());
    const models::Model figure = Figure();
    CharacterPoser poser;
    const MeshHandle body = w.graphics->Assets().AddMesh("b", {});
    const MeshHandle head = w.graphics->Assets().AddMesh("h", {});
    poser.AddMesh(body, &figure, 1);
    poser.AddMesh(head, &figure, 2);

    SceneObject* hider = w.rt->CreateObject("Hider");
    auto* animator = hider->AddComponent<StateAnimator>();
    SceneObject* parts[3];
    const MeshHandle meshes[3] = {body, head, body};
    for (int i = 0; i < 3; ++i) {
        parts[i] = w.rt->CreateObject("Part");
        parts[i]->SetParent(hider, false);
        auto* r = parts[i]->AddComponent<MeshRenderer>();
        r->mesh = meshes[i];
        if (i == 2) r->cone = ConeRole::BotCone;
    }
    poser.Step(*w.rt);
    // Idle only breathes.
    for (SceneObject* p : parts) {
        EXPECT_LT(Vec3::Distance(p->LocalPosition(), Vec3::Zero()), 0.1f);
        EXPECT_LT(Quat::Angle(p->LocalRotation(), Quat::Identity()), 5.0f);
    }
    animator->state = "Die";
    animator->time = 2;
    poser.Step(*w.rt);
    EXPECT_GT(Quat::Angle(parts[0]->LocalRotation(), Quat::Identity()), 20.0f);
    // The head goes down with the body it sits on.
    const Vec3 headAt = parts[1]->LocalPosition() + parts[1]->LocalRotation() * Vec3(0, 1.1f, 0);
    EXPECT_LT(headAt.y, 1.0f);
    EXPECT_EQ(parts[2]->LocalPosition(), Vec3::Zero());
    EXPECT_EQ(parts[2]->LocalRotation(), Quat::Identity());
}

}  // namespace
}  // namespace vorla::render
