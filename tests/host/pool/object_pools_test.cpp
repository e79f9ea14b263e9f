/*
 * Runs the host's object pools inside a small runtime whose scenes, template and pool specs are
 * JSON strings. The fixture starts in scene Main with two copies of CoinCollect parked. The tests
 * then spawn, despawn and change scenes, and judge the pool by its parked count, by pointer
 * identity and by a global counter that a component on the template raises. The last test parses
 * specs alone and needs no runtime.
 */
#include "host/pool/object_pools.h"

#include <gtest/gtest.h>

#include "core/scene_object.h"
#include "host/scene/runtime_fixture.h"

namespace vorla {
namespace {

// Global because the runtime makes the component instances, so a test holds none to ask. SetUp
// zeroes it, or counts would carry over between tests.
int g_activations = 0;
class Flash : public Component {
public:
    void OnActivated() override { ++g_activations; }
};

class PoolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_activations = 0;
        // Registered ahead of Make, whose template names the component by this string.
        f.registry.Register<Flash>("Flash");
        f.Make({{"Main", R"({"objects": [{"name": "Hider"}]})"}, {"Other", R"({"objects": []})"}},
               {{"CoinCollect", R"({"name": "CoinCollect", "components": [{"type": "Flash"}]})"}});
        PoolSpecs specs;
        auto e = ParsePoolSpecs(
            "pools.json",
            R"({"Effect": {"CoinCollect": {"template": "CoinCollect", "preload": 2}}})", *f.content,
            specs);
        ASSERT_FALSE(e) << e->Line();
        pools = InstallPools(*f.rt, specs);
        f.Frames(1);
        pools->Preload();
    }
    testing::RuntimeFixture f;
    std::unique_ptr<HostObjectPools> pools;
};

TEST_F(PoolsTest, SpawnReactivatesAParkedCopyAndDespawnParksIt) {
    EXPECT_EQ(pools->Parked("Effect", "CoinCollect"), 2u);
    // Zeroed again so that activations during the preload, if there were any, stay out of the
    // counts below.
    g_activations = 0;
    SceneObject* a =
        pools->Spawn("Effect", "CoinCollect", Vec3(1, 0, 2), Quat::Euler(0, 90, 0), nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->ActiveInHierarchy());
    EXPECT_EQ(a->Position(), Vec3(1, 0, 2));
    EXPECT_EQ(g_activations, 1);
    EXPECT_TRUE(pools->IsSpawned(a));
    pools->Despawn(a);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_FALSE(pools->IsSpawned(a));
    // The same copy comes back, and its OnActivated runs again.
    EXPECT_EQ(pools->Spawn("Effect", "CoinCollect", Vec3(), Quat(), nullptr), a);
    // One from the first spawn and one from this one; the despawn between them adds nothing.
    EXPECT_EQ(g_activations, 2);
}

TEST_F(PoolsTest, GrowsWhenEmptyAndSurvivesSceneLoads) {
    std::vector<SceneObject*> out;
    for (int i = 0; i < 3; ++i)
        out.push_back(pools->Spawn("Effect", "CoinCollect", Vec3(), Quat(), nullptr));
    // The two preloaded copies serve the first two spawns, so the third has to be a new object.
    EXPECT_NE(out[2], nullptr);
    EXPECT_NE(out[2], out[0]);
    EXPECT_NE(out[2], out[1]);
    for (auto* o : out)
        pools->Despawn(o);
    // A Ref can be asked after the load whether its object still lives; a raw pointer could not.
    Ref<SceneObject> kept(out[0]);
    f.rt->LoadScene("Other", LoadMode::Replace);
    f.Frames(1);
    EXPECT_TRUE(kept);
    // Two preloaded and one grown: the extra copy stays in the pool too.
    EXPECT_EQ(pools->Parked("Effect", "CoinCollect"), 3u);
}

TEST_F(PoolsTest, ACopySpawnedUnderASceneObjectDiesWithItsScene) {
    SceneObject* hider = f.rt->FindScene("Main")->Roots()[0];
    // The parent ties the copy to Main, so replacing that scene takes the copy along, unlike the
    // parked ones above.
    Ref<SceneObject> fx(pools->Spawn("Effect", "CoinCollect", Vec3(), Quat(), hider));
    ASSERT_TRUE(fx);
    f.rt->LoadScene("Other", LoadMode::Replace);
    f.Frames(1);
    EXPECT_FALSE(fx);
    // The pool forgets the dead copy and makes a new one when asked.
    EXPECT_NE(pools->Spawn("Effect", "CoinCollect", Vec3(), Quat(), nullptr), nullptr);
}

TEST_F(PoolsTest, UnknownItemsAndForeignObjects) {
    EXPECT_EQ(pools->Spawn("Effect", "Sparkle", Vec3(), Quat(), nullptr), nullptr);
    EXPECT_EQ(pools->Spawn("Sound", "SoundSource", Vec3(), Quat(), nullptr), nullptr);
    // One error for each refused spawn: an unknown item of a known kind, then an unknown kind.
    EXPECT_EQ(f.Kind("error").size(), 2u);
    Ref<SceneObject> stranger(f.rt->CreateObject("stranger"));
    pools->Despawn(stranger.get());
    EXPECT_FALSE(stranger);  // not from a pool: destroyed
}

TEST(PoolSpecs, BadFilesNameWhereAndWhy) {
    ComponentRegistry registry;
    ContentLibrary content(registry);
    ASSERT_FALSE(content.AddTemplate("Coin", "Coin.json", R"({"name": "Coin"})"));
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c :
         {Case{R"({"Effect": {"A": {"template": "Nope"}}})",
               "pools.json: Effect.A.template: no template named \"Nope\""},
          Case{R"({"Effect": {"A": {}}})", "pools.json: Effect.A: needs a \"template\""},
          Case{R"({"Effect": {"A": {"template": "Coin", "preload": -1}}})",
               "pools.json: Effect.A.preload: expected"},
          Case{R"({"Effect": {"A": {"template": "Coin", "size": 3}}})",
               "pools.json: Effect.A.size: unknown key"},
          Case{R"({"Effect": []})", "pools.json: Effect: expected an object of items"}}) {
        PoolSpecs specs;
        auto e = ParsePoolSpecs("pools.json", c.text, content, specs);
        ASSERT_TRUE(e) << c.text;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The preload case relies on it, giving just "expected" of a longer message.
        EXPECT_EQ(e->Line().rfind(c.error, 0), 0u) << e->Line();
    }
}

}  // namespace
}  // namespace vorla
