// What each object hands the renderer, through the null back end.
#include <gtest/gtest.h>

#include "host/render/gl_backend.h"
#include "host/render/null_backend.h"
#include "host/render/scene_walk.h"
#include "host/render/showcase.h"

namespace vorla::render {
namespace {

struct NullWorld : showcase::World {
    NullBackend* backend = nullptr;
    explicit NullWorld(bool hunt) {
        auto b = std::make_unique<NullBackend>();
        backend = b.get();
        Start(std::move(b));
        Build({.hunt = hunt}, std::string(VORLA_ASSETS_DIR) + "/effects.json");
        rt->RunFrame();
    }
    bool Drawn(const SceneObject* o) const { return !backend->SubmittedBy(o).empty(); }
};

TEST(RenderList, EachObjectSubmitsItsMeshAndMaterialAndSwapsTakeEffectNextFrame) {
    NullWorld w(false);
    auto& assets = w.graphics->Assets();
    auto seeker = w.backend->SubmittedBy(w.seeker);
    ASSERT_EQ(seeker.size(), 1u);
    EXPECT_EQ(seeker[0].mesh, assets.FindMesh("Seeker"));
    EXPECT_EQ(seeker[0].material, assets.FindMaterial("Character"));
    auto cone = w.backend->SubmittedBy(w.cone);
    ASSERT_EQ(cone.size(), 1u);
    EXPECT_EQ(cone[0].runtimeMesh, w.coneMesh.get());
    EXPECT_EQ(cone[0].material, assets.FindMaterial("Cone"));

    // The ghost booster swaps the material; a skin swaps the mesh.
    auto* r = w.hiderInside->GetComponent<MeshRenderer>();
    r->SetSharedMaterial(w.ghost);
    r->SetMesh(assets.FindMesh("Hider3"));
    w.rt->RunFrame();
    auto hider = w.backend->SubmittedBy(w.hiderInside);
    ASSERT_EQ(hider.size(), 1u);
    EXPECT_EQ(hider[0].material, w.ghost);
    EXPECT_EQ(hider[0].mesh, assets.FindMesh("Hider3"));

    // Inactive objects and disabled renderers draw nothing.
    w.hiderInside->SetActive(false);
    w.seeker->GetComponent<MeshRenderer>()->enabled = false;
    w.rt->RunFrame();
    EXPECT_FALSE(w.Drawn(w.hiderInside));
    EXPECT_FALSE(w.Drawn(w.seeker));
}

TEST(RenderList, PartsDrawWithTheirBonesTransform) {
    NullWorld w(false);
    SceneObject* hat = w.rt->CreateObject("Hat");
    hat->SetParent(w.hiderInside, false);
    hat->SetLocalPosition({0, 1, 0});
    auto* r = hat->AddComponent<MeshRenderer>();
    r->mesh = w.graphics->Assets().FindMesh("Coin");
    w.hiderInside->SetPosition({2, 0, 3});
    w.rt->RunFrame();
    for (const DrawItem& d : w.graphics->List().draws) {
        if (d.object != hat) continue;
        EXPECT_FLOAT_EQ(d.world.m[12], 2);
        EXPECT_FLOAT_EQ(d.world.m[13], 1);
        EXPECT_FLOAT_EQ(d.world.m[14], 3);
        return;
    }
    FAIL() << "the hat was not drawn";
}

TEST(RenderList, TheConesMeshGoesUpOnlyWhenItWasRebuilt) {
    NullWorld w(false);
    const int64_t first = w.backend->RuntimeUploads();
    EXPECT_EQ(first, 1);
    for (int i = 0; i < 5; ++i)
        w.rt->RunFrame();
    EXPECT_EQ(w.backend->RuntimeUploads(), first);
    // A wall moved into the cone: the game rebuilds the fan in place.
    w.coneMesh->SetVertices(std::vector<Vec3>(w.coneMesh->Vertices()));
    w.rt->RunFrame();
    w.rt->RunFrame();
    EXPECT_EQ(w.backend->RuntimeUploads(), first + 1);
    // A new mesh handed to the filter is a new upload, however its version compares.
    auto fresh = std::make_shared<Mesh>(*w.coneMesh);
    w.cone->GetComponent<MeshFilter>()->SetMesh(fresh);
    w.rt->RunFrame();
    EXPECT_EQ(w.backend->RuntimeUploads(), first + 2);
}

TEST(RenderList, TheHuntViewDropsHidersOutsideThePlayersConeAndTheBotsCones) {
    NullWorld hunt(true);
    EXPECT_TRUE(hunt.Drawn(hunt.hiderInside));
    EXPECT_FALSE(hunt.Drawn(hunt.hiderOutside));
    EXPECT_TRUE(hunt.Drawn(hunt.seeker));
    EXPECT_TRUE(hunt.Drawn(hunt.cone));
    // Its blob shadow goes with it: one hider shadow of four is left, besides the seeker's
    // and the coins'.
    const size_t blobsHunting = hunt.backend->Blobs();

    SceneObject* bot = hunt.rt->CreateObject("BotCone");
    bot->AddComponent<MeshFilter>()->SetMesh(std::make_shared<Mesh>(*hunt.coneMesh));
    bot->AddComponent<MeshRenderer>()->cone = ConeRole::BotCone;
    hunt.rt->RunFrame();
    EXPECT_FALSE(hunt.Drawn(bot));

    // Without the player's cone nothing marked is seen at all.
    hunt.cone->SetActive(false);
    hunt.rt->RunFrame();
    EXPECT_FALSE(hunt.Drawn(hunt.hiderInside));

    NullWorld hide(false);
    for (const SceneObject* h : hide.hiders)
        EXPECT_TRUE(hide.Drawn(h));
    EXPECT_EQ(hide.backend->Blobs(), blobsHunting + 3);
}

TEST(RenderList, InsideConeFollowsTheClippedFan) {
    ConeShape cone;
    cone.valid = true;
    cone.count = 4;
    // Apex at the origin, the far edge at z = 4 with its right half pulled in to z = 2.
    cone.xz = {Vec2(0, 0), Vec2(-2, 4), Vec2(0, 4), Vec2(1, 2)};
    struct Case {
        Vec2 p;
        bool inside;
    } cases[] = {
        {{0, 0}, true},                             // the apex
        {{-0.5f, 3}, true},                         // deep in the uncut half
        {{0.6f, 3}, false},                         // behind the wall that cut the right half
        {{0.4f, 1.5f}, true}, {{0, -0.5f}, false},  // behind the seeker
        {{-3, 4}, false},                           // past the side
    };
    for (const Case& c : cases)
        EXPECT_EQ(InsideCone(cone, c.p), c.inside) << c.p.x << "," << c.p.y;
    cone.valid = false;
    EXPECT_FALSE(InsideCone(cone, {0, 0}));
}

TEST(RenderList, ANarrowWindowKeepsTheReferenceViewAcross) {
    ViewItem view;
    view.valid = true;
    view.position = {0, 20, -14};
    view.rotation = Quat::LookRotation(Vec3(0, -20, 14));
    // The edges of what the 540 x 960 view shows across its middle...
    const Mat4 reference = ViewProjectionFor(view, 540, 960);
    const Vec3 target(0, 0, 0);
    const float halfAcross = [&] {
        float x = 0;
        while (ProjectToScreen(reference, {x, 0, 0}, 540, 960).x < 540)
            x += 0.01f;
        return x - 0.01f;
    }();
    for (auto [w, h] :
         {std::pair{540, 960}, std::pair{360, 960}, std::pair{1280, 720}, std::pair{540, 1400}}) {
        const Mat4 vp = ViewProjectionFor(view, w, h);
        for (float side : {-1.0f, 1.0f}) {
            const ScreenPoint p = ProjectToScreen(vp, target + Vec3(side * halfAcross, 0, 0), w, h);
            EXPECT_GE(p.x, -0.5f) << w << "x" << h;
            EXPECT_LE(p.x, static_cast<float>(w) + 0.5f) << w << "x" << h;
        }
    }
}

}  // namespace
}  // namespace vorla::render

namespace vorla::render {
namespace {

TEST(RenderList, ContentNamesTheMeshAndMaterialOfARenderer) {
    ComponentRegistry registry;
    registry.Register<MeshRenderer>("MeshRenderer");
    ContentLibrary content(registry);
    content.MutableSettings().layers = {"Default"};
    content.MutableSettings().tags = {"Untagged"};
    auto err = content.AddScene("S", "S.json", R"({"objects": [
        {"name": "Pad", "components": [{"type": "MeshRenderer", "fields": {
            "Mesh": "Pad", "Material": "Glow", "Motion": "Pulse", "Cone": "Bot",
            "HiddenOutsideCone": true, "BlobShadow": 0.5}}]},
        {"name": "Typo", "components": [{"type": "MeshRenderer", "fields": {"Mesh": "Pda"}}]}]})");
    ASSERT_FALSE(err) << err->Line();
    content.MutableSettings().startScene = "S";
    JsonlTrace trace(nullptr, true);
    showcase::StillClock clock;
    InputState input;
    Runtime rt(content, trace, clock, input, RuntimeOptions{});
    trace.Bind(&rt);
    std::vector<std::string> errors;
    rt.logSink = [&](bool error, std::string_view text) {
        if (error) errors.emplace_back(text);
    };
    auto b = std::make_unique<NullBackend>();
    NullBackend* backend = b.get();
    auto graphics = InstallGraphics(rt, std::move(b));
    const MeshHandle pad = graphics->Assets().AddMesh("Pad", QuadMesh(1, 1, Color::White()));
    const MaterialHandle glow = graphics->DefineMaterial("Glow", MaterialDesc{});
    rt.Start();
    rt.RunFrame();

    ASSERT_EQ(backend->Submitted().size(), 1u) << "the renderer with no mesh draws nothing";
    EXPECT_EQ(backend->Submitted()[0].mesh, pad);
    EXPECT_EQ(backend->Submitted()[0].material, glow);
    const auto* r = backend->Submitted()[0].object->GetComponent<MeshRenderer>();
    EXPECT_EQ(r->motion, IdleMotion::Pulse);
    EXPECT_EQ(r->cone, ConeRole::BotCone);
    EXPECT_EQ(r->hunt, HuntVisibility::InsideCone);
    EXPECT_FLOAT_EQ(r->blobShadow, 0.5f);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Typo: MeshRenderer: no mesh named Pda");
}

}  // namespace
}  // namespace vorla::render
