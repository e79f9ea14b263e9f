// The looks and the follow camera: which mesh and material each part of a hider submits to
// the renderer, stored skin ids outside the catalogue, the ghost look, and the camera's start,
// glide and bottom bound.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "actors/camera_follow.h"
#include "actors/ghost_skin.h"
#include "actors/hide_skin.h"
#include "actors/rotator.h"
#include "core/mesh_renderer.h"
#include "core/scene_object.h"
#include "flow/game_manager.h"
#include "flow/level_control.h"
#include "host/input/host_controls.h"
#include "host/prefs/pref_store.h"
#include "host/render/graphics_service.h"
#include "host/render/null_backend.h"
#include "host/render/primitives.h"
#include "host/scene/runtime_fixture.h"
#include "progress/game_data.h"
#include "progress/pref_keys.h"

namespace vorla {
namespace {

// Three bodies and two hats; each head mesh knows where its hat sits.
constexpr const char* kHider = R"(
    {"name": "Hider", "components": [
        {"type": "HideSkin", "fields": {"BodySkinMesh": "Hider/Body", "HeadSkinMesh": "Hider/Head",
            "BodyMeshs": ["Body:a", "Body:b", "Body:c"], "HeadMeshs": ["Head:a", "Head:b", "Head:c"],
            "Hats": ["Hider/Head/Hat 1", "Hider/Head/Hat 2"], "IsRandomSkin": RANDOM}},
        {"type": "GhostSkin", "fields": {"SkinMeshs": ["Hider/Body", "Hider/Head"],
            "DecorMeshs": ["Hider/Head/Hat 1", "Hider/Head/Hat 2"], "DefaultMat": "Character", "GhostMat": "Ghost"}}],
     "children": [
        {"name": "Body", "components": [{"type": "MeshRenderer", "fields": {"Mesh": "Body:a", "Material": "Character"}}]},
        {"name": "Head", "components": [{"type": "MeshRenderer", "fields": {"Mesh": "Head:a", "Material": "Character"}}],
         "children": [
            {"name": "Hat 1", "active": false, "components": [{"type": "MeshRenderer", "fields": {"Mesh": "Hat:x", "Material": "Character"}}]},
            {"name": "Hat 2", "active": false, "components": [{"type": "MeshRenderer", "fields": {"Mesh": "Hat:y", "Material": "Character"}}]}]}]})";

// Dresses one hider and reads back what the null backend was given to draw. Make stores the skin
// ids, boots an empty scene, installs prefs, meshes and materials, and only then loads Main. Drawn
// turns a part's submission back into text such as "Body:b ghost", so checks compare names and not
// handles. A test that needs a second world has to go through TearDown, a fresh fixture, SetUp and
// Make in that order.
class LooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.registry.Register<GameData>("GameData");
        f.registry.Register<HideSkin>("HideSkin");
        f.registry.Register<GhostSkin>("GhostSkin");
        f.registry.Register<MeshRenderer>("MeshRenderer");
        f.registry.Register<Rotator>("Rotator");
    }
    // The graphics service was installed on f's runtime, so it is released first, while that
    // runtime still exists. The table test depends on this when it replaces f in mid-test.
    void TearDown() override { graphics.reset(); }

    // Graphics first, so the renderers find their meshes when the scene is created.
    void Make(bool random, int body, int hat) {
        // Both ids are written on every call, so nothing is left over from an earlier round
        // although the store itself outlives f.
        prefs->SetInt(pref_keys::UsingSkinBody, body);
        prefs->SetInt(pref_keys::UsingSkinHat, hat);
        std::string hider = kHider;
        // The placeholder stands unquoted in the JSON, so the six letters become a bare true or
        // false. The search is case-sensitive and passes over "IsRandomSkin".
        hider.replace(hider.find("RANDOM"), 6, random ? "true" : "false");
        // The empty Boot scene comes first so that a runtime exists to take the services before
        // any hider does.
        f.Make({{"Boot", R"({"objects": []})"},
                {"Main",
                 R"({"objects": [{"name": "GameData", "components": [{"type": "GameData"}]},)" +
                     hider + "]}"}});
        f.rt->AddService<Prefs>(prefs.get());
        auto backend = std::make_unique<render::NullBackend>();
        // Ownership moves into the graphics service on the next line; this plain pointer is kept
        // for reading submissions and is good only while the service lives.
        null = backend.get();
        graphics = render::InstallGraphics(*f.rt, std::move(backend));
        auto& assets = graphics->Assets();
        for (const char* n : {"Body:a", "Body:b", "Body:c", "Hat:x", "Hat:y"})
            meshes[n] = assets.AddMesh(n, render::QuadMesh(1, 1, Color::White()));
        float y = 1;
        for (const char* n : {"Head:a", "Head:b", "Head:c"}) {
            meshes[n] = assets.AddMesh(n, render::QuadMesh(1, 1, Color::White()));
            // The anchor height names the head: y++ gives 1 for Head:a, 2 for Head:b and 3 for
            // Head:c, each with scale 0.5. A hat's local y therefore tells which head placed it.
            assets.AddAnchor(meshes[n], "hat", {0, y++, 0}, 0.5f);
        }
        // These names have to match the scene text, where the renderers and GhostSkin refer to
        // "Character" and "Ghost".
        character = graphics->DefineMaterial("Character", MaterialDesc{});
        ghost = graphics->DefineMaterial("Ghost", MaterialDesc::Ghost(Color::White()));
        f.rt->LoadScene("Main", LoadMode::Replace);
        // Drawn reads what was submitted during a frame, so frames have to run before the first
        // check.
        f.Frames(2);
        // Leaving out the first letter matches both "Error" and "error". Every such trace line is
        // reported, since ADD_FAILURE doesn't stop the loop.
        for (const auto& l : f.trace.Lines())
            if (l.find("rror") != std::string::npos) ADD_FAILURE() << l;
        skin = f.rt->FindFirst<HideSkin>();
        ASSERT_NE(skin, nullptr);
    }
    // Depth-first search that tests the object itself before its children, so the first match in
    // child order wins; null when the name is nowhere below.
    static SceneObject* Under(SceneObject* o, std::string_view name) {
        if (o->name == name) return o;
        for (SceneObject* c : o->Children()) {
            if (SceneObject* found = Under(c, name)) return found;
        }
        return nullptr;
    }
    SceneObject* Find(const char* name) {
        for (SceneObject* root : f.rt->FindScene("Main")->Roots()) {
            if (SceneObject* found = Under(root, name)) return found;
        }
        return nullptr;
    }
    // What one part submitted in the last frame: its mesh's name and its material.
    std::string Drawn(const char* part) {
        // A part that submitted nothing, such as an inactive hat, gives "-". Only the first
        // submission is looked at, and a mesh that Make didn't add gives "?".
        auto s = null->SubmittedBy(Find(part));
        if (s.empty()) return "-";
        for (const auto& [name, h] : meshes) {
            if (h == s[0].mesh) return name + (s[0].material == ghost ? " ghost" : "");
        }
        return "?";
    }

    testing::RuntimeFixture f;
    std::unique_ptr<PrefStore> prefs = PrefStore::InMemory();
    std::unique_ptr<render::GraphicsService> graphics;
    render::NullBackend* null = nullptr;
    std::map<std::string, MeshHandle> meshes;
    MaterialHandle character, ghost;
    HideSkin* skin = nullptr;
};

// Stored ids count from 1: body 2 is Body:b with Head:b, and hat 1 is the object "Hat 1". Hat 0
// means bareheaded. With three bodies and two hats, body 0 and hat 3 are the nearest ids outside
// the range, and the negative and 99 cases lie further out.
TEST_F(LooksTest, StoredSkinsAreWornAndIdsOutsideTheCatalogueFallBackToTheFirstBodyAndNoHat) {
    struct Case {
        int body, hat;
        const char* bodyMesh;
        const char* headMesh;
        const char* hat1;
        const char* hat2;
    };
    for (const Case& c :
         {Case{1, 0, "Body:a", "Head:a", "-", "-"}, Case{2, 1, "Body:b", "Head:b", "Hat:x", "-"},
          Case{3, 2, "Body:c", "Head:c", "-", "Hat:y"}, Case{0, 3, "Body:a", "Head:a", "-", "-"},
          Case{-4, -1, "Body:a", "Head:a", "-", "-"}, Case{99, 99, "Body:a", "Head:a", "-", "-"}}) {
        SCOPED_TRACE("body " + std::to_string(c.body) + " hat " + std::to_string(c.hat));
        // Each case gets a new world. Graphics goes before the runtime it was installed on, and
        // the new fixture has an empty registry, so SetUp must register the types again before
        // Make reads the scene.
        TearDown();
        f = {};
        SetUp();
        Make(false, c.body, c.hat);
        EXPECT_EQ(Drawn("Body"), c.bodyMesh);
        EXPECT_EQ(Drawn("Head"), c.headMesh);
        EXPECT_EQ(Drawn("Hat 1"), c.hat1);
        EXPECT_EQ(Drawn("Hat 2"), c.hat2);
    }
}

TEST_F(LooksTest, HatsSitWhereTheWornHeadSaysAndPreviewsChangeOnlyTheirOwnCategory) {
    Make(false, 2, 1);
    // Body 2 wears Head:b, whose anchor is at height 2 with scale 0.5.
    EXPECT_EQ(Find("Hat 1")->LocalPosition().y, 2);
    EXPECT_EQ(Find("Hat 1")->LocalScale().x, 0.5f);
    skin->PreviewSkin(SkinType::Body, 3);
    skin->PreviewSkin(SkinType::Hat, 2);
    // A preview in a third category must leave the body and hat chosen just above as they are.
    skin->PreviewSkin(SkinType::Vorla, 1);
    f.Frames(1);
    EXPECT_EQ(Drawn("Body"), "Body:c");
    EXPECT_EQ(Drawn("Hat 1"), "-");
    EXPECT_EQ(Drawn("Hat 2"), "Hat:y");
    // The hat follows the previewed head too: body 3 brings Head:c, whose anchor is at height 3.
    EXPECT_EQ(Find("Hat 2")->LocalPosition().y, 3);
    // Previews store nothing: the stored look comes back.
    skin->LoadSkinPref();
    f.Frames(1);
    EXPECT_EQ(Drawn("Body"), "Body:b");
    EXPECT_EQ(Drawn("Hat 1"), "Hat:x");
}

// WornBody and WornHat count from 0, with -1 for no hat, unlike the stored ids. The stored hat 1
// would be index 0, so its absence from the set also shows that the stored choice isn't used.
TEST_F(LooksTest, ARandomLookNeverWearsTheFirstHatAndWithOneHatNeverAHat) {
    Make(true, 1, 1);
    std::set<int> bodies, hats;
    for (int i = 0; i < 60; ++i) {
        // Each round stands the hider somewhere else, then switches it off and on, which makes it
        // choose a look again.
        Find("Hider")->SetPosition({static_cast<float>(i), 0, 0});
        Find("Hider")->SetActive(false);
        Find("Hider")->SetActive(true);
        bodies.insert(skin->WornBody());
        hats.insert(skin->WornHat());
    }
    // Over 60 rounds all three bodies must turn up, and both bareheaded and Hat 2 (index 1), but
    // never Hat 1 (index 0).
    EXPECT_EQ(bodies, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(hats, (std::set<int>{-1, 1}));
    // Only Hat 1 remains, the one a random look never takes, so every choice has to be -1.
    skin->Hats.resize(1);
    for (int i = 0; i < 20; ++i) {
        Find("Hider")->SetPosition({0, 0, static_cast<float>(i)});
        Find("Hider")->SetActive(false);
        Find("Hider")->SetActive(true);
        EXPECT_EQ(skin->WornHat(), -1);
    }
}

// Body 1 and hat 1 put three parts on screen. Switching the hider off and on must bring the normal
// material back without any call that ends the ghost look, while the worn hat stays on.
TEST_F(LooksTest, TheGhostLookCoversEveryPartAndEveryActivationStartsNormal) {
    Make(false, 1, 1);
    auto* ghostSkin = f.rt->FindFirst<GhostSkin>();
    ghostSkin->Active();
    f.Frames(1);
    EXPECT_EQ(Drawn("Body"), "Body:a ghost");
    EXPECT_EQ(Drawn("Head"), "Head:a ghost");
    EXPECT_EQ(Drawn("Hat 1"), "Hat:x ghost");
    Find("Hider")->SetActive(false);
    Find("Hider")->SetActive(true);
    f.Frames(1);
    EXPECT_EQ(Drawn("Body"), "Body:a");
    EXPECT_EQ(Drawn("Hat 1"), "Hat:x");
}

// The camera over a seeker at the origin and a hider at (10, 0, 10).
class CameraTest : public ::testing::Test {
protected:
    // The frame time is fixed per world, so the share of the way covered in a frame can be worked
    // out exactly. A test that wants another dt has to replace f and call this again.
    void Make(double dt, bool hide, bool clamp = false) {
        f.registry.Register<GameManager>("GameManager");
        f.registry.Register<LevelControl>("LevelControl");
        f.registry.Register<CameraFollow>("CameraFollow");
        RuntimeOptions o;
        o.dt = dt;
        f.Make({{"Main", std::string(R"({"objects": [
            {"name": "GameManager", "components": [{"type": "GameManager"}]},
            {"name": "Seeker"}, {"name": "Hider", "position": [10, 0, 10]},
            {"name": "Camera", "components": [{"type": "CameraFollow", "fields": {
                "offsetStart": [0, 10, -5], "offsetRun": [0, 20, -10]}}]}]})")},
                {"Map 1", std::string(R"({"objects": [{"name": "Level", "components": [
                    {"type": "LevelControl", "fields": {"IsClampBottom": )") +
                              (clamp ? "true" : "false") + R"(, "BottomZ": 4}}]}]})"}},
               {}, o);
        f.Frames(2);
        gm = GameManager::instance;
        ASSERT_NE(gm, nullptr);
        for (SceneObject* r : f.rt->FindScene("Main")->Roots()) {
            if (r->name == "Seeker") seeker = r;
            if (r->name == "Hider") hider = r;
            if (r->name == "Camera") camera = r;
        }
        // The test fills in the characters and the control type by hand, after the two frames
        // above. The camera's position is therefore meaningful only after one more frame.
        gm->m_SeekCache = seeker;
        gm->m_HideCache = hider;
        gm->m_ControlType = hide ? ControlType::Hide : ControlType::Seek;
    }
    testing::RuntimeFixture f;
    GameManager* gm = nullptr;
    SceneObject *seeker = nullptr, *hider = nullptr, *camera = nullptr;
};

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// The seeker at (3, 0, 7) plus the start offset (0, 10, -5) gives (3, 10, 2), reached within a
// single frame.
TEST_F(CameraTest, BeforeTheRunItSitsRigidlyAtTheStartOffsetFromTheSeeker) {
    Make(0.5, false);
    f.Frames(1);
    ExpectNear(camera->Position(), {0, 10, -5});
    seeker->SetPosition({3, 0, 7});
    f.Frames(1);
    ExpectNear(camera->Position(), {3, 10, 2});
}

TEST_F(CameraTest, RunningItCoversFrameTimeTimesFiveOfTheWayAndAllOfItInLongFrames) {
    // The share is dt times 5, capped at 1: 0.02 gives 0.1, 0.1 gives 0.5, and 0.25 would give
    // 1.25 but counts as 1.
    for (auto [dt, t] : {std::pair{0.02, 0.1f}, std::pair{0.1, 0.5f}, std::pair{0.25, 1.0f}}) {
        SCOPED_TRACE(dt);
        f = {};
        Make(dt, false);
        f.Frames(1);
        const Vec3 start = camera->Position();
        CameraFollow::instance->ChangeOffsetRun();
        seeker->SetPosition({4, 0, 0});
        f.Frames(1);
        // The way is to the seeker plus the offset in use, which then glides on.
        ExpectNear(camera->Position(), Vec3::Lerp(start, Vec3(4, 10, -5), t));
        // At dt 0.02 the camera reaches x = 0.4 with y still 10, while the offset has moved to (0,
        // 11, -5.5) for the next frame.
        ExpectNear(CameraFollow::instance->offset, Vec3::Lerp({0, 10, -5}, {0, 20, -10}, t));
    }
}

// At this dt an ordinary frame would cover only a tenth of the way, so arriving in full shows the
// snap. The position is worked out before the offset changes, so the running offset shows in the
// camera one frame later: (-2, 0, 3) plus (0, 20, -10) is (-2, 20, -7).
TEST_F(CameraTest, WithReducedMotionItSnapsToTheCharacterAndTheRunningOffset) {
    Make(0.02, false);
    HostControls controls;
    controls.SetReducedMotion(true);
    f.rt->AddService<Controls>(&controls);
    f.Frames(1);
    CameraFollow::instance->ChangeOffsetRun();
    seeker->SetPosition({4, 0, 0});
    f.Frames(1);
    ExpectNear(camera->Position(), {4, 10, -5});  // the old offset, fully there at once
    ExpectNear(CameraFollow::instance->offset, {0, 20, -10});
    seeker->SetPosition({-2, 0, 3});
    f.Frames(1);
    ExpectNear(camera->Position(), {-2, 20, -7});
}

// A dt of 0.25 covers the whole way each frame. The first target has z = 5, above the bound of 4,
// and is left alone. The second would be (-6, 20, -30); z is held at 4 while x and y follow
// freely.
TEST_F(CameraTest, InHideModeItFollowsTheHiderAndTheBottomBoundHoldsOnlyZ) {
    Make(0.25, true, true);
    CameraFollow::instance->ChangeOffsetRun();
    f.Frames(1);
    ExpectNear(camera->Position(), {10, 10, 5});
    hider->SetPosition({-6, 0, -20});
    f.Frames(2);
    ExpectNear(camera->Position(), {-6, 20, 4});
}

}  // namespace
}  // namespace vorla
