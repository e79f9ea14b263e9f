#include <gtest/gtest.h>

#include "core/engine.h"
#include "core/navigation.h"
#include "core/physics.h"
#include "core/pool.h"
#include "core/prefs.h"
#include "core/ref.h"
#include "core/remote_config.h"
#include "core/scene_object.h"
#include "host/prefs/pref_store.h"
#include "host/scene/runtime_fixture.h"

namespace vorla {
namespace {

// The game asks for its services without checking: a runtime with none installed answers
// through the null back ends, as the rules want a missing service to answer.
TEST(Services, WithNoneInstalledTheNullBackEndsAnswer) {
    testing::RuntimeFixture f;
    f.Make({{"Start", R"({"objects": [{"name": "Effect"}]})"}});
    f.Frames(1);
    Engine& engine = Engine::Get();

    EXPECT_EQ(engine.Service<Prefs>().GetInt("Level", 7), 7);
    engine.Service<Prefs>().SetInt("Level", 9);  // forgotten: there is nowhere to keep it
    EXPECT_EQ(engine.Service<Prefs>().GetInt("Level", 7), 7);
    EXPECT_EQ(engine.Service<Physics>().GetMask({"Default"}), 0u);
    EXPECT_FALSE(engine.Service<Physics>().Raycast({0, 1, 0}, {0, -1, 0}, 10, nullptr));
    NavMeshHit hit;
    EXPECT_FALSE(engine.Service<Navigation>().SamplePosition({0, 0, 0}, &hit, 5, -1));
    EXPECT_EQ(engine.Service<RemoteConfigService>().GetValue("EnableRateGame").source,
              ValueSource::Static);
    EXPECT_EQ(engine.Service<ObjectPools>().Spawn("Effect", "CoinCollect", {}, {}), nullptr);

    // An effect handed back without pools is destroyed, as the pools do with a stranger.
    ASSERT_NE(f.rt->FindScene("Start"), nullptr);
    Ref<SceneObject> effect(f.rt->FindScene("Start")->Roots().front());
    engine.Service<ObjectPools>().Despawn(effect.get());
    EXPECT_FALSE(effect);
}

TEST(Services, AnInstalledBackEndServesUntilItIsTakenAway) {
    testing::RuntimeFixture f;
    f.Make({{"Start", R"({"objects": []})"}});
    auto store = PrefStore::InMemory();
    f.rt->AddService<Prefs>(store.get());
    Engine::Get().Service<Prefs>().SetInt("Level", 9);
    EXPECT_EQ(Engine::Get().Service<Prefs>().GetInt("Level", 7), 9);
    EXPECT_EQ(Engine::Get().Installed<Prefs>(), store.get());

    f.rt->AddService<Prefs>(nullptr);
    EXPECT_EQ(Engine::Get().Installed<Prefs>(), nullptr);
    EXPECT_EQ(Engine::Get().Service<Prefs>().GetInt("Level", 7), 7);
}

}  // namespace
}  // namespace vorla
