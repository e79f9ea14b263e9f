// The skins' pictures drawn from their real models with Mesa's software GL.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "actors/hide_skin.h"
#include "core/camera.h"
#include "core/mesh_renderer.h"
#include "host/models/catalogue.h"
#include "host/render/model_meshes.h"
#include "host/render/null_backend.h"
#include "host/render/offscreen.h"
#include "host/render/skin_pictures.h"
#include "host/scene/runtime_fixture.h"

namespace vorla::render {
namespace {

// Width and height, in pixels, of each picture asked for and read back. Read sizes its buffer from
// this, so a texture drawn at a larger side would make glGetTexImage write past the end.
constexpr int kSide = 96;

// The models and the catalogue loaded from them. Members are destroyed in reverse order, so the
// cache outlives the catalogue.
struct Looks {
    models::ModelCache cache;
    models::Catalogue catalogue;
    bool Load() {
        auto e = models::LoadCatalogue(std::string(VORLA_ASSETS_DIR) + "/models", cache, catalogue);
        // The message after << is evaluated only when the expectation fails, so e is dereferenced
        // only when it holds an error.
        EXPECT_FALSE(e) << e->Line();
        return !e;
    }
};

std::vector<uint8_t> Read(uint32_t texture, const std::string& name) {
    // Four bytes a pixel: 96 * 96 * 4 = 36864. A row is 384 bytes, a multiple of four, so GL's
    // default pack alignment adds no padding between rows.
    std::vector<uint8_t> rgba(kSide * kSide * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Needs the context that owns the texture to be current, and a desktop one: GL ES has no
    // glGetTexImage.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // For looking at what a failing test saw (upside down, as the texture holds it).
    if (const char* dir = std::getenv("VORLA_GL_TEST_SHOTS"))
        WritePng(std::string(dir) + "/" + name + ".png", kSide, kSide, rgba);
    return rgba;
}
// The share of pixels the model covers.
float Coverage(const std::vector<uint8_t>& rgba) {
    int n = 0;
    // Starts at byte 3, the first pixel's alpha, and steps a pixel at a time. Colour is ignored,
    // and an alpha of exactly 128 does not count as covered.
    for (size_t i = 3; i < rgba.size(); i += 4)
        n += rgba[i] > 128 ? 1 : 0;
    return static_cast<float>(n) / (kSide * kSide);
}

TEST(SkinPictures, EveryLookIsDrawnOnceFromItsModelOnASeeThroughGround) {
    // Declared first so that it is destroyed last, after the pictures that hold GL objects in it.
    auto context = OffscreenContext::Create();
    if (!context) GTEST_SKIP() << "no GL context on this machine";
    Looks looks;
    ASSERT_TRUE(looks.Load());
    RenderAssets assets;
    AddCatalogueMeshes(looks.catalogue, assets);
    DefineStandardMaterials(assets);
    auto pictures = SkinPictures::Create();
    ASSERT_NE(pictures, nullptr);
    std::vector<std::pair<std::string, uint32_t>> made;
    pictures->onPicture = [&made](const std::string& s, uint32_t t) { made.emplace_back(s, t); };
    // Ten a frame, as a run spreads them.
    EXPECT_FALSE(pictures->DrawPortraits(looks.catalogue, assets, kSide, 10));
    EXPECT_EQ(made.size(), 10u);
    EXPECT_FALSE(pictures->DrawPortraits(looks.catalogue, assets, kSide, 10));
    // Ten and ten leave seven of the 27 looks, so this call finishes the set and returns true. The
    // call after it must return true again and make nothing, which the count below checks.
    EXPECT_TRUE(pictures->DrawPortraits(looks.catalogue, assets, kSide, 10));
    EXPECT_TRUE(pictures->DrawPortraits(looks.catalogue, assets, kSide, 10));
    ASSERT_EQ(made.size(), 4u + 13u + 10u);
    // The looks come in a fixed order, numbered from 1: index 4 is the first body, after four
    // seekers, and index 26 is the tenth hat.
    EXPECT_EQ(made.front().first, "skin_seeker_1");
    EXPECT_EQ(made[4].first, "skin_body_1");
    EXPECT_EQ(made.back().first, "skin_hat_10");
    // Keyed by the whole pixel buffer, so two identical pictures collapse into one entry and the
    // sizes no longer match.
    std::set<std::vector<uint8_t>> distinct;
    for (const auto& [sprite, texture] : made) {
        const std::vector<uint8_t> rgba = Read(texture, sprite);
        // Pixel indices 0, 95, 9120 and 9215; times four plus three gives each one's alpha byte.
        for (size_t corner : {size_t{0}, size_t{kSide - 1}, size_t{kSide * (kSide - 1)},
                              size_t{kSide * kSide - 1}})
            EXPECT_EQ(rgba[corner * 4 + 3], 0) << sprite << " has a see-through ground";
        // Framed to fill the square without being cut off.
        EXPECT_GT(Coverage(rgba), 0.12f) << sprite;
        EXPECT_LT(Coverage(rgba), 0.8f) << sprite;
        distinct.insert(rgba);
    }
    EXPECT_EQ(distinct.size(), made.size()) << "no two pictures alike";
}

// The two mesh lists run in parallel, so the third entry of each is bunbun. TargetSprite is the
// name under which the camera's picture is reported.
constexpr const char* kStage = R"({"objects": [{"name": "Stage", "position": [0, -300, 0], "children": [
    {"name": "Camera", "position": [0, 1.3, -4.9], "rotation": [5, 0, 0], "components": [
        {"type": "Camera", "fields": {"FieldOfView": 30, "TargetSprite": "view"}}]},
    {"name": "Hider", "rotation": [0, 150, 0], "components": [
        {"type": "HideSkin", "fields": {"BodySkinMesh": "Stage/Hider/Body", "HeadSkinMesh": "Stage/Hider/Head",
            "BodyMeshs": ["Body:sprout", "Body:pip", "Body:bunbun"], "HeadMeshs": ["Head:sprout", "Head:pip", "Head:bunbun"]}}],
     "children": [
        {"name": "Body", "components": [{"type": "MeshRenderer", "fields": {"Mesh": "Body:sprout", "Material": "Character"}}]},
        {"name": "Head", "components": [{"type": "MeshRenderer", "fields": {"Mesh": "Head:sprout", "Material": "Character"}}]}]}]}]})";

TEST(SkinPictures, ACameraDrawsTheModelBesideItAndATappedSkinShowsAtOnce) {
    auto context = OffscreenContext::Create();
    if (!context) GTEST_SKIP() << "no GL context on this machine";
    Looks looks;
    ASSERT_TRUE(looks.Load());
    testing::RuntimeFixture f;
    // The stage names its components by type, so the types are registered before the scene is
    // loaded.
    f.registry.Register<HideSkin>("HideSkin");
    f.registry.Register<MeshRenderer>("MeshRenderer");
    f.registry.Register<Camera>("Camera");
    f.Make({{"Boot", R"({"objects": []})"}, {"Stage", kStage}});
    auto graphics = InstallGraphics(*f.rt, std::make_unique<NullBackend>());
    CharacterPoser poser;
    // The same poser is handed to DrawViews below. Meshes and materials go in before LoadScene,
    // since the stage refers to them by name.
    AddCatalogueMeshes(looks.catalogue, graphics->Assets(), &poser);
    DefineStandardMaterials(*graphics);
    f.rt->LoadScene("Stage", LoadMode::Replace);
    f.Frames(2);
    auto pictures = SkinPictures::Create();
    ASSERT_NE(pictures, nullptr);
    // Zero is never the name of a GL texture object, so a nonzero value later proves that the
    // callback ran for "view".
    uint32_t view = 0;
    pictures->onPicture = [&view](const std::string& s, uint32_t t) {
        if (s == "view") view = t;
    };
    pictures->DrawViews(*f.rt, graphics->Assets(), poser, kSide);
    ASSERT_NE(view, 0u);
    const std::vector<uint8_t> sprout = Read(view, "view-sprout");
    EXPECT_GT(Coverage(sprout), 0.05f);
    EXPECT_EQ(sprout[3], 0);
    // Skins count from 1, so 3 is bunbun. No frame is run between this and the next DrawViews, so
    // the change has to show without one.
    f.rt->FindFirst<HideSkin>()->PreviewSkin(SkinType::Body, 3);
    pictures->DrawViews(*f.rt, graphics->Assets(), poser, kSide);
    EXPECT_NE(Read(view, "view-bunbun"), sprout) << "the next frame shows the tapped skin";
    EXPECT_EQ(pictures->PictureCount(), 1u) << "the picture is made once and drawn again";
    // Let go by hand, ahead of the pictures and poser, which were declared later and would
    // otherwise be destroyed first.
    graphics.reset();
}

}  // namespace
}  // namespace vorla::render
